#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <set>
#include <string>
#include <vector>

#include "tests/ui/ui_harness.h"
#include "ui/twips.h"

namespace {

// Design sizes, in twips.
constexpr double kFTransWidth = 6495;
constexpr double kFTransHeight = 4575;
constexpr double kFButtonsWidth = 6615;
constexpr double kFButtonsHeight = 1215;
constexpr double kClientWidth = 7275;
constexpr double kClientHeight = 5670;

// Names every caption in `window` that does not fit the room its widget gives it.
std::vector<std::string> ClippedCaptions(QWidget* window) {
  std::vector<std::string> clipped;
  for (auto* label : window->findChildren<QLabel*>()) {
    if (label->text().isEmpty() || label->wordWrap()) continue;
    const QRect room = label->contentsRect();
    const QFontMetrics metrics = label->fontMetrics();
    const int needs = metrics.horizontalAdvance(label->text());
    if (needs > room.width() || metrics.height() > room.height())
      clipped.push_back(label->objectName().toStdString() + " needs " + std::to_string(needs) +
                        " px, has " + std::to_string(room.width()));
  }
  for (auto* button : window->findChildren<QPushButton*>()) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int needs = button->fontMetrics().horizontalAdvance(button->text());
    if (needs > room.width())
      clipped.push_back(button->objectName().toStdString() + " needs " + std::to_string(needs) +
                        " px, has " + std::to_string(room.width()));
  }
  return clipped;
}

class LayoutTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WriteSettings();
    Start();
  }

  // A widget's place in twips, as the window reports it.
  struct Twips {
    double left, top, width, height;
  };
  Twips Place(const char* name) {
    const QWidget* widget = Find<QWidget>(name);
    if (!widget) return {};
    const QRect r = widget->geometry();
    return {PixelsToTwipsX(&form(), r.x()), PixelsToTwipsY(&form(), r.y()),
            PixelsToTwipsX(&form(), r.width()), PixelsToTwipsY(&form(), r.height())};
  }
  double OuterWidth() { return PixelsToTwipsX(&form(), form().frameGeometry().width()); }
  // One pixel, in twips: what rounding to whole pixels may cost.
  double Pixel() { return PixelsToTwipsX(&form(), 1) + 0.01; }

  // Gives the window an outer width of `pixels` and lets it lay itself out.
  void SetOuterWidth(int pixels) {
    if (form().isMaximized() || form().isMinimized()) form().showNormal();
    const int frame = form().frameGeometry().width() - form().width();
    form().resize(pixels - frame, form().height());
    QApplication::processEvents();
  }

  // Checks the layout rule against the window as it stands.
  void ExpectLayout() {
    const double px = Pixel();
    const Twips ftrans = Place("FTrans");
    EXPECT_NEAR(ftrans.left, 0, px);
    EXPECT_NEAR(ftrans.top, 100, px);
    EXPECT_NEAR(ftrans.width, kFTransWidth, px);
    EXPECT_NEAR(ftrans.height, kFTransHeight, px);

    const Twips label3 = Place("Label3");
    const double column_left = ftrans.width + ftrans.left + 100;
    const double column_width = std::max(0.0, OuterWidth() - column_left);
    EXPECT_NEAR(label3.left, column_left, px);
    EXPECT_NEAR(label3.top, 0, px);
    EXPECT_NEAR(label3.width, column_width, px);

    const Twips list = Place("LMod");
    EXPECT_NEAR(list.left, column_left, px);
    EXPECT_NEAR(list.width, column_width * 0.8, px);
    EXPECT_NEAR(list.height, ftrans.height, px);
    EXPECT_NEAR(list.top, label3.height * 1.2 + label3.top, px);

    const Twips label4 = Place("Label4");
    EXPECT_NEAR(label4.left, column_left, px);
    EXPECT_NEAR(label4.top, list.height + list.top, px);
    EXPECT_NEAR(label4.width, column_width, px);

    const Twips buttons = Place("FButtons");
    EXPECT_NEAR(buttons.left, ftrans.left, px);
    EXPECT_NEAR(buttons.top, ftrans.height + ftrans.top, px);
    EXPECT_NEAR(buttons.width, kFButtonsWidth, px);
    EXPECT_NEAR(buttons.height, kFButtonsHeight, px);

    // The frames' contents keep their design places.
    const Twips text1 = Place("Text1");
    EXPECT_NEAR(text1.left, 120, px);
    EXPECT_NEAR(text1.top, 600, px);
    const Twips check = Place("Command1");
    EXPECT_NEAR(check.left, 360, px);
    EXPECT_NEAR(check.top, 360, px);
  }
};

TEST_F(LayoutTest, MenusAreInTheirOrderWithTheirNames) {
  struct Item {
    const char* name;
    const char* caption;  // nullptr for a separator
  };
  struct Menu {
    const char* name;
    const char* caption;
    std::vector<Item> items;
  };
  const std::vector<Menu> expected = {{"mnu_File",
                                       "File",
                                       {{"mnu_Open", "Open"},
                                        {"mnu_save", "Save"},
                                        {"mnu_saveas", "Save As"},
                                        {"mnu_1", nullptr},
                                        {"mnu_Quit", "Quit"}}},
                                      {"mnu_Edit",
                                       "Edit",
                                       {{"mnu_copysame", "Copy String as it is"},
                                        {"mnu_2", nullptr},
                                        {"mnu_Config", "Configuration"}}},
                                      {"mnu_Help", "Help", {{"mnu_about", "About"}}}};

  const QList<QAction*> menus = form().menuBar()->actions();
  ASSERT_EQ(menus.size(), static_cast<qsizetype>(expected.size()));
  for (std::size_t m = 0; m < expected.size(); ++m) {
    SCOPED_TRACE(expected[m].name);
    QAction* title = menus[static_cast<qsizetype>(m)];
    EXPECT_EQ(title->text(), expected[m].caption);
    ASSERT_NE(title->menu(), nullptr);
    EXPECT_EQ(title->menu()->objectName(), expected[m].name);
    const QList<QAction*> items = title->menu()->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[m].items.size()));
    for (std::size_t i = 0; i < expected[m].items.size(); ++i) {
      const Item& want = expected[m].items[i];
      QAction* item = items[static_cast<qsizetype>(i)];
      EXPECT_EQ(item->objectName(), want.name);
      EXPECT_EQ(item->isSeparator(), want.caption == nullptr) << want.name;
      if (want.caption) {
        EXPECT_EQ(item->text(), want.caption) << want.name;
      }
      EXPECT_TRUE(item->isEnabled()) << want.name;
    }
  }
}

TEST_F(LayoutTest, ControlsCarryTheirCaptionsAndTooltips) {
  EXPECT_EQ(form().objectName(), "Form1");
  EXPECT_EQ(form().windowTitle(), "Translate");
  struct Button {
    const char* name;
    const char* caption;
    const char* tooltip;
  };
  for (const Button& b :
       {Button{"BFirst", "<<", "First Message"}, Button{"BPrev", "<", "Previous Message"},
        Button{"BNext", ">", "Next Message"}, Button{"BLast", ">>", "Last Message"},
        Button{"Command1", "Check Message", ""}, Button{"Command2", "Save Message", ""}}) {
    QPushButton* button = Find<QPushButton>(b.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), b.caption) << b.name;
    EXPECT_EQ(button->toolTip(), b.tooltip) << b.name;
  }
  EXPECT_EQ(Find<QLabel>("Label1")->text(), "English");
  EXPECT_EQ(Find<QLabel>("Label3")->text(), "Modules of messages");
  EXPECT_TRUE(Find<QLabel>("Label3")->alignment() & Qt::AlignHCenter);
  EXPECT_NE(Find<QFrame>("FTrans")->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(Find<QFrame>("FButtons")->frameShape(), QFrame::NoFrame);
  EXPECT_NE(Find<QListWidget>("LMod"), nullptr);
  // Controls that lie in a frame belong to it.
  for (const char* name : {"Label1", "BFirst", "Text1", "Label2", "Text2", "Label5"})
    EXPECT_EQ(Find<QWidget>(name)->parentWidget()->objectName(), "FTrans") << name;
  for (const char* name : {"Command1", "Command2"})
    EXPECT_EQ(Find<QWidget>(name)->parentWidget()->objectName(), "FButtons") << name;
}

// The File items have the platform's standard keys; the navigation buttons,
// Check and Save Message and Copy String have keys too; no two clash.
TEST_F(LayoutTest, KeysReachEveryCommandWithoutClashing) {
  struct Standard {
    const char* name;
    QKeySequence::StandardKey key;
  };
  for (const Standard& s :
       {Standard{"mnu_Open", QKeySequence::Open}, Standard{"mnu_save", QKeySequence::Save},
        Standard{"mnu_saveas", QKeySequence::SaveAs}, Standard{"mnu_Quit", QKeySequence::Quit}}) {
    QAction* action = Find<QAction>(s.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcuts(), QKeySequence::keyBindings(s.key)) << s.name;
  }
  EXPECT_FALSE(Find<QAction>("mnu_Open")->shortcut().isEmpty());
  EXPECT_FALSE(Find<QAction>("mnu_save")->shortcut().isEmpty());

  std::vector<std::pair<std::string, QKeySequence>> keys;
  for (QAction* action : form().findChildren<QAction*>())
    for (const QKeySequence& key : action->shortcuts())
      keys.emplace_back(action->objectName().toStdString(), key);
  for (const char* name : {"BFirst", "BPrev", "BNext", "BLast", "Command1", "Command2"}) {
    const QKeySequence key = Find<QPushButton>(name)->shortcut();
    EXPECT_FALSE(key.isEmpty()) << name;
    keys.emplace_back(name, key);
  }
  EXPECT_FALSE(Find<QAction>("mnu_copysame")->shortcut().isEmpty());
  for (std::size_t i = 0; i < keys.size(); ++i)
    for (std::size_t j = i + 1; j < keys.size(); ++j)
      EXPECT_NE(keys[i].second, keys[j].second)
          << keys[i].first << " and " << keys[j].first << " share "
          << keys[i].second.toString().toStdString();
}

// Only the right-hand column follows the window's width, at any width.
class ResizeTest : public LayoutTest, public ::testing::WithParamInterface<int> {};

TEST_P(ResizeTest, TheColumnFollowsTheWidth) {
  SetOuterWidth(GetParam());
  ASSERT_EQ(form().frameGeometry().width(), GetParam());
  ExpectLayout();
}

INSTANTIATE_TEST_SUITE_P(Layout, ResizeTest, ::testing::Values(600, 640, 777, 1024, 1600, 2560));

TEST_F(LayoutTest, TheMaximizedWindowFollowsTheRule) {
  ASSERT_TRUE(form().isMaximized());
  ExpectLayout();
  EXPECT_NEAR(
      Place("Label3").width,
      PixelsToTwipsX(&form(), form().screen()->availableGeometry().width()) - (kFTransWidth + 100),
      Pixel() * 2);
}

// Narrower than the column's left edge (a window manager that ignores the
// least width, or a minimized window): nothing fails, the column shrinks to
// nothing, and a wider window lays out as before.
TEST_F(LayoutTest, AWindowNarrowerThanTheColumnNeverFails) {
  form().setMinimumWidth(0);
  const int column_left = Find<QWidget>("Label3")->x();
  for (int width : {1, 40, column_left / 2, column_left - 1, column_left, column_left + 1}) {
    SCOPED_TRACE(width);
    SetOuterWidth(width);
    ExpectLayout();
    EXPECT_LE(Find<QWidget>("Label3")->width(), 1);
    EXPECT_LE(Find<QWidget>("LMod")->width(), 1);
    EXPECT_LE(Find<QWidget>("Label4")->width(), 1);
  }
  form().showMinimized();
  QApplication::processEvents();
  form().showMaximized();
  QApplication::processEvents();
  ExpectLayout();
  EXPECT_GT(Find<QWidget>("Label3")->width(), 0);
}

// The user cannot make the window so narrow that the column's captions are cut.
TEST_F(LayoutTest, TheLeastWidthKeepsTheColumnCaptionsWhole) {
  SetOuterWidth(1);
  QLabel* heading = Find<QLabel>("Label3");
  QLabel* count = Find<QLabel>("Label4");
  EXPECT_LE(heading->fontMetrics().horizontalAdvance(heading->text()),
            heading->contentsRect().width());
  EXPECT_LE(count->fontMetrics().horizontalAdvance("Messages= 2001"),
            count->contentsRect().width());
  ExpectLayout();
}

// Restored, the window is centred with the client area it was designed with,
// widened only as far as the column's captions need.
TEST_F(LayoutTest, TheRestoredWindowIsCentredWithItsDesignClientArea) {
  form().showNormal();
  QApplication::processEvents();
  ASSERT_FALSE(form().isMaximized());
  const QWidget* client = form().centralWidget();
  const double width = PixelsToTwipsX(&form(), client->width());
  const double height = PixelsToTwipsY(&form(), client->height());
  EXPECT_NEAR(height, kClientHeight, Pixel());
  EXPECT_GE(width, kClientWidth - Pixel());
  if (width > kClientWidth + Pixel()) {
    QLabel* heading = Find<QLabel>("Label3");
    const int needs = std::max(heading->fontMetrics().horizontalAdvance(heading->text()),
                               heading->fontMetrics().horizontalAdvance("Messages= 2001"));
    EXPECT_LE(PixelsToTwipsX(&form(), heading->width() - needs), 400)
        << "widened beyond what the captions need";
  }
  const QRect frame = form().frameGeometry();
  const QPoint centre = form().screen()->availableGeometry().center();
  const int margin = (frame.width() - form().width()) / 2 + 1;
  EXPECT_NEAR(frame.center().x(), centre.x(), margin);
  EXPECT_NEAR(frame.center().y(), centre.y(), margin + (frame.height() - form().height()) / 2);
  ExpectLayout();
  EXPECT_TRUE(ClippedCaptions(&form()).empty())
      << ::testing::PrintToString(ClippedCaptions(&form()));
}

TEST_F(LayoutTest, NoCaptionIsCutWhenMaximized) {
  EXPECT_TRUE(ClippedCaptions(&form()).empty())
      << ::testing::PrintToString(ClippedCaptions(&form()));
  const QRect check = Find<QWidget>("Command1")->geometry();
  const QRect save = Find<QWidget>("Command2")->geometry();
  EXPECT_FALSE(check.intersects(save));
  EXPECT_LT(check.right(), save.left());
}

// No control covers another in the window or in either frame. A frame without
// a border shows only its controls, so only they count.
QRect Shown(const QWidget* widget) {
  const auto* frame = qobject_cast<const QFrame*>(widget);
  if (frame && frame->frameShape() == QFrame::NoFrame && !frame->autoFillBackground())
    return frame->childrenRect().translated(frame->pos());
  return widget->geometry();
}

TEST_F(LayoutTest, ControlsDoNotOverlap) {
  for (bool maximized : {true, false}) {
    SCOPED_TRACE(maximized ? "maximized" : "restored");
    if (!maximized) {
      form().showNormal();
      QApplication::processEvents();
    }
    std::vector<std::string> overlaps;
    for (const char* container : {"client", "FTrans", "FButtons"}) {
      const QWidget* parent = Find<QWidget>(container);
      if (!parent) continue;
      const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      for (qsizetype i = 0; i < children.size(); ++i)
        for (qsizetype j = i + 1; j < children.size(); ++j)
          if (!children[i]->isHidden() && !children[j]->isHidden() &&
              Shown(children[i]).intersects(Shown(children[j])))
            overlaps.push_back(children[i]->objectName().toStdString() + "/" +
                               children[j]->objectName().toStdString());
    }
    EXPECT_TRUE(overlaps.empty()) << ::testing::PrintToString(overlaps);
  }
}

}  // namespace
