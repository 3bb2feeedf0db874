#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <set>
#include <string>
#include <vector>

#include "5_ui/twips.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/ui_harness.h"

namespace {

// Label4 for the largest count of entries a catalog can hold.
const QString kWidestCount = QStringLiteral("Messages= 2147483647");

constexpr double kFTransWidth = 6495;

class LayoutTest : public UiTest {
 public:
  // Where the right-hand column stands, in twips, for one outer width.
  struct Column {
    double outer_width;
    double heading_width;  // Label3 and Label4
    double list_width;     // LMod
  };
  friend void PrintTo(const Column& c, std::ostream* os) {
    *os << "outer width " << c.outer_width << " twips";
  }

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

  // Checks the window as it stands against concrete twips: the frames and
  // their contents keep their design places, and only the column's widths
  // follow the window.
  void ExpectLayout(const Column& column) {
    const double px = Pixel();
    struct Want {
      const char* name;
      double left, top, width, height;
    };
    constexpr double kAny = -1;
    const Want wants[] = {
        {"FTrans", 0, 100, kFTransWidth, 4575},
        {"Label3", 6595, 0, column.heading_width, 255},
        // 1.2 times the heading's height below the top; as high as FTrans.
        {"LMod", 6595, 306, column.list_width, 4575},
        // Right below the list as it reports itself, 20 px and 305 px here.
        {"Label4", 6595, 4875, column.heading_width, 255},
        {"FButtons", 0, 4675, 6615, 1215},
        {"Text1", 120, 600, 6135, 1215},
        {"Text2", 120, 2280, 6135, 1215},
        {"Label5", 120, 3600, 6135, 855},
        {"Command1", 360, 360, kAny, 495},
    };
    for (const Want& want : wants) {
      SCOPED_TRACE(want.name);
      const Twips got = Place(want.name);
      EXPECT_NEAR(got.left, want.left, px);
      EXPECT_NEAR(got.top, want.top, px);
      if (want.width != kAny) {
        EXPECT_NEAR(got.width, want.width, px);
      }
      EXPECT_NEAR(got.height, want.height, px);
    }
  }
  void ExpectLayoutAtThisWidth() {
    const double outer = OuterWidth();
    ExpectLayout({outer, std::max(0.0, outer - 6595), std::max(0.0, outer - 6595) * 0.8});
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
                                        {"mnu_update", "Update from Template..."},
                                        {"mnu_importmemory", "Import Memory..."},
                                        {"mnu_exportmemory", "Export Memory..."},
                                        {"mnu_1", nullptr},
                                        {"mnu_Quit", "Quit"}}},
                                      {"mnu_Edit",
                                       "Edit",
                                       {{"mnu_undo", "Undo"},
                                        {"mnu_redo", "Redo"},
                                        {"mnu_0", nullptr},
                                        {"mnu_copysame", "Copy String as it is"},
                                        {"mnu_2", nullptr},
                                        {"mnu_Config", "Configuration"},
                                        {"mnu_3", nullptr},
                                        {"mnu_nextwork", "Next Untranslated or Fuzzy"},
                                        {"mnu_prevwork", "Previous Untranslated or Fuzzy"},
                                        {"mnu_find", "Find..."},
                                        {"mnu_findnext", "Find Next"},
                                        {"mnu_fuzzy", "Fuzzy"},
                                        {"mnu_validate", "Validate Catalog"},
                                        {"mnu_header", "Update Header"},
                                        {"mnu_nextmisspelled", "Next Misspelled"},
                                        {"mnu_pretranslate", "Pre-translate..."}}},
                                      {"mnu_Help", "Help", {{"mnu_about", "About"}}}};

  // The caption as the menu shows it, and the key its marked letter gives:
  // every menu and item has one, and no two of one menu share it.
  auto shown = [](QString text) { return text.replace(QRegularExpression("&(.)"), "\\1"); };
  auto mnemonic = [](QAction* action) { return QKeySequence::mnemonic(action->text()); };
  std::set<QKeySequence> bar_keys;
  const QList<QAction*> menus = form().menuBar()->actions();
  ASSERT_EQ(menus.size(), static_cast<qsizetype>(expected.size()));
  for (std::size_t m = 0; m < expected.size(); ++m) {
    SCOPED_TRACE(expected[m].name);
    QAction* title = menus[static_cast<qsizetype>(m)];
    EXPECT_EQ(shown(title->text()), expected[m].caption);
    EXPECT_FALSE(mnemonic(title).isEmpty());
    EXPECT_TRUE(bar_keys.insert(mnemonic(title)).second) << title->text().toStdString();
    std::set<QKeySequence> item_keys;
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
        EXPECT_EQ(shown(item->text()), want.caption) << want.name;
        EXPECT_FALSE(mnemonic(item).isEmpty()) << want.name;
        EXPECT_TRUE(item_keys.insert(mnemonic(item)).second) << want.name;
      }
      EXPECT_TRUE(item->isEnabled()) << want.name;
    }
  }
}

TEST_F(LayoutTest, ControlsCarryTheirCaptionsAndTooltips) {
  EXPECT_EQ(form().objectName(), "Form1");
  EXPECT_EQ(form().windowTitle(), "Translate[*]");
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
  EXPECT_NE(Find<QListView>("LMod"), nullptr);
  // Controls that lie in a frame belong to it.
  for (const char* name : {"Label1", "BFirst", "Text1", "Label2", "Text2", "Label5"})
    EXPECT_EQ(Find<QWidget>(name)->parentWidget()->objectName(), "FTrans") << name;
  for (const char* name : {"Command1", "Command2"})
    EXPECT_EQ(Find<QWidget>(name)->parentWidget()->objectName(), "FButtons") << name;
}

// The File items and About have the platform's standard keys, or the README's
// where the platform binds none; the navigation buttons, Check and Save
// Message and Copy String have keys too; no two clash.
TEST_F(LayoutTest, KeysReachEveryCommandWithoutClashing) {
  struct Standard {
    const char* name;
    QKeySequence::StandardKey key;
    const char* fallback;
  };
  for (const Standard& s : {Standard{"mnu_Open", QKeySequence::Open, "Ctrl+O"},
                            Standard{"mnu_save", QKeySequence::Save, "Ctrl+S"},
                            Standard{"mnu_saveas", QKeySequence::SaveAs, "Ctrl+Shift+S"},
                            Standard{"mnu_Quit", QKeySequence::Quit, "Ctrl+Q"},
                            Standard{"mnu_about", QKeySequence::HelpContents, "F1"}}) {
    SCOPED_TRACE(s.name);
    QAction* action = Find<QAction>(s.name);
    ASSERT_NE(action, nullptr);
    const QList<QKeySequence> platform = QKeySequence::keyBindings(s.key);
    if (platform.isEmpty()) {
      EXPECT_EQ(action->shortcuts(), QList<QKeySequence>{QKeySequence(s.fallback)});
    } else {
      EXPECT_EQ(action->shortcuts(), platform);
    }
  }

  std::vector<std::pair<std::string, QKeySequence>> keys;
  for (QAction* action : form().findChildren<QAction*>())
    for (const QKeySequence& key : action->shortcuts())
      keys.emplace_back(action->objectName().toStdString(), key);
  for (const char* name : {"BFirst", "BPrev", "BNext", "BLast", "Command1", "Command2"}) {
    auto* action = Find<QPushButton>(name)->findChild<QAction*>(QString(name) + "Key");
    ASSERT_NE(action, nullptr) << name;
    const QKeySequence key = action->shortcut();
    EXPECT_FALSE(key.isEmpty()) << name;
  }
  EXPECT_FALSE(Find<QAction>("mnu_copysame")->shortcut().isEmpty());
  for (std::size_t i = 0; i < keys.size(); ++i)
    for (std::size_t j = i + 1; j < keys.size(); ++j)
      EXPECT_NE(keys[i].second, keys[j].second)
          << keys[i].first << " and " << keys[j].first << " share "
          << keys[i].second.toString().toStdString();
}

// Only the right-hand column follows the window's width, at any width; the
// column starts 100 twips right of FTrans (6495 + 100) and the list takes 0.8
// of the heading's width.
class ResizeTest : public LayoutTest, public ::testing::WithParamInterface<LayoutTest::Column> {};

TEST_P(ResizeTest, TheColumnFollowsTheWidth) {
  ASSERT_EQ(form().logicalDpiX(), 96) << "the table's pixel widths are for 96 dpi";
  const int pixels = TwipsToPixelsX(&form(), GetParam().outer_width);
  SetOuterWidth(pixels);
  ASSERT_EQ(form().frameGeometry().width(), pixels);
  ExpectLayout(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Layout, ResizeTest,
    ::testing::Values(LayoutTest::Column{9000, 2405, 1924}, LayoutTest::Column{9600, 3005, 2404},
                      LayoutTest::Column{11655, 5060, 4048}, LayoutTest::Column{15360, 8765, 7012},
                      LayoutTest::Column{24000, 17405, 13924},
                      LayoutTest::Column{38400, 31805, 25444}),
    [](const auto& info) {
      return "OuterWidth" + std::to_string(int(info.param.outer_width)) + "Twips";
    });

TEST_F(LayoutTest, TheMaximizedWindowFollowsTheRule) {
  ASSERT_TRUE(form().isMaximized());
  ExpectLayoutAtThisWidth();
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
    ExpectLayout({OuterWidth(), 0, 0});
    EXPECT_LE(Find<QWidget>("Label3")->width(), 1);
    EXPECT_LE(Find<QWidget>("LMod")->width(), 1);
    EXPECT_LE(Find<QWidget>("Label4")->width(), 1);
  }
  form().showMinimized();
  QApplication::processEvents();
  form().showMaximized();
  QApplication::processEvents();
  ExpectLayoutAtThisWidth();
  EXPECT_GT(Find<QWidget>("Label3")->width(), 0);
}

// The user cannot make the window so narrow that the column's captions are
// cut, whatever the number of entries.
TEST_F(LayoutTest, TheLeastWidthKeepsTheColumnCaptionsWhole) {
  SetOuterWidth(1);
  QLabel* heading = Find<QLabel>("Label3");
  QLabel* count = Find<QLabel>("Label4");
  EXPECT_LE(heading->fontMetrics().horizontalAdvance(heading->text()),
            heading->contentsRect().width());
  EXPECT_LE(count->fontMetrics().horizontalAdvance(kWidestCount), count->contentsRect().width());
  ExpectLayoutAtThisWidth();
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
  EXPECT_NEAR(height, Form1::kClientHeight, Pixel());
  EXPECT_GE(width, Form1::kClientWidth - Pixel());
  if (width > Form1::kClientWidth + Pixel()) {
    QLabel* heading = Find<QLabel>("Label3");
    const int needs = std::max(heading->fontMetrics().horizontalAdvance(heading->text()),
                               heading->fontMetrics().horizontalAdvance(kWidestCount));
    EXPECT_LE(PixelsToTwipsX(&form(), heading->width() - needs), 400)
        << "widened beyond what the captions need";
  }
  const QRect frame = form().frameGeometry();
  const QPoint centre = form().screen()->availableGeometry().center();
  const int margin = (frame.width() - form().width()) / 2 + 1;
  EXPECT_NEAR(frame.center().x(), centre.x(), margin);
  EXPECT_NEAR(frame.center().y(), centre.y(), margin + (frame.height() - form().height()) / 2);
  ExpectLayoutAtThisWidth();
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

namespace {

// Every control of the three windows lies wholly inside its frame and inside
// the window's client area, restored and maximized. The two parts of the
// column that follow the outer width may pass the client's right edge by the
// border, and the borderless FButtons may pass its lower edge with its empty
// part; its buttons may not.
TEST_F(LayoutTest, EveryControlLiesInsideItsFrameAndTheWindow) {
  const std::vector<std::string> outer = {"Label3", "Label4"};
  for (bool maximized : {true, false}) {
    SCOPED_TRACE(maximized ? "maximized" : "restored");
    if (!maximized) {
      form().showNormal();
      QApplication::processEvents();
    }
    EXPECT_TRUE(ControlsOutOfPlace(&form(), outer).empty())
        << ::testing::PrintToString(ControlsOutOfPlace(&form(), outer));
  }

  for (const char* item : {"mnu_Config", "mnu_about"}) {
    SCOPED_TRACE(item);
    std::vector<std::string> shown, maximized;
    OnNextDialog([&](QWidget* dialog) {
      shown = ControlsOutOfPlace(dialog);
      if (!(dialog->windowFlags() & Qt::MSWindowsFixedSizeDialogHint)) {
        dialog->showMaximized();
        QApplication::processEvents();
        maximized = ControlsOutOfPlace(dialog);
      }
      CloseDialog(dialog, Close::kCancel);
    });
    Trigger(item);
    EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
    EXPECT_TRUE(maximized.empty()) << ::testing::PrintToString(maximized);
  }
}

// The four navigation buttons are as narrow as their captions allow, not as
// wide as the style's least button width, so that all four fit in FTrans.
TEST_F(LayoutTest, NavigationButtonsAreOnlyAsWideAsTheirCaptions) {
  int right = 0;
  for (const char* name : {"BFirst", "BPrev", "BNext", "BLast"}) {
    SCOPED_TRACE(name);
    auto* button = Find<QPushButton>(name);
    EXPECT_LT(button->width(), button->sizeHint().width());
    EXPECT_GE(button->x(), right) << "overlaps the button before";
    right = button->x() + button->width();
  }
  EXPECT_LE(right, Find<QFrame>("FTrans")->contentsRect().right() + 1);
  EXPECT_TRUE(ClippedCaptions(&form()).empty())
      << ::testing::PrintToString(ClippedCaptions(&form()));
}

// The user cannot make the window so small that a control leaves it.
TEST_F(LayoutTest, TheLeastSizeKeepsEveryControlInTheWindow) {
  form().showNormal();
  QApplication::processEvents();
  form().resize(1, 1);
  QApplication::processEvents();
  EXPECT_EQ(form().size(), form().minimumSize());
  const std::vector<std::string> outer = {"Label3", "Label4"};
  EXPECT_TRUE(ControlsOutOfPlace(&form(), outer).empty())
      << ::testing::PrintToString(ControlsOutOfPlace(&form(), outer));
  EXPECT_TRUE(ClippedCaptions(&form()).empty())
      << ::testing::PrintToString(ClippedCaptions(&form()));
}

// With a larger font the buttons grow with their captions, and a row that
// would pass its frame moves left to stay inside it.
class LargeFontTest : public LayoutTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    old_font_ = QApplication::font();
    QFont font = old_font_;
    font.setPointSize(GetParam());
    QApplication::setFont(font);
    LayoutTest::SetUp();
  }
  void TearDown() override {
    LayoutTest::TearDown();
    QApplication::setFont(old_font_);
  }
  QFont old_font_;
};

TEST_P(LargeFontTest, ButtonsStayInsideTheirFrames) {
  for (bool maximized : {true, false}) {
    SCOPED_TRACE(maximized ? "maximized" : "restored");
    if (!maximized) {
      form().showNormal();
      QApplication::processEvents();
    }
    std::vector<std::string> faults;
    for (const std::string& fault : ControlsOutOfPlace(&form(), {"Label3", "Label4"}))
      if (fault.find("passes its frame") != std::string::npos) faults.push_back(fault);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    // Labels keep their design heights, so only the buttons' captions count.
    for (const std::string& clipped : ClippedCaptions(&form()))
      for (const char* button : {"BFirst", "BPrev", "BNext", "BLast", "Command1", "Command2"})
        EXPECT_NE(clipped.rfind(std::string(button) + " ", 0), 0u) << clipped;
  }
  int right = 0;
  for (const char* name : {"BFirst", "BPrev", "BNext", "BLast"}) {
    auto* button = Find<QPushButton>(name);
    EXPECT_GE(button->x(), right) << name << " overlaps the button before";
    right = button->x() + button->width();
  }
}

INSTANTIATE_TEST_SUITE_P(Layout, LargeFontTest, ::testing::Values(12, 16));

}  // namespace
