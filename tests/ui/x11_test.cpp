#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QImage>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <map>

#include "5_ui/twips.h"
#include "tests/test_support.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/plural_catalog.h"
#include "tests/ui/readme_keys.h"

namespace {

// Counts the key presses the X server delivers, auto-repeats included, by key code.
class KeyPressCounter : public QAbstractNativeEventFilter {
 public:
  KeyPressCounter() { QCoreApplication::instance()->installNativeEventFilter(this); }
  ~KeyPressCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    // In the X11 protocol an event's first byte is its code (2 is KeyPress,
    // the top bit marks an event sent by a client) and its second the key code.
    const auto* bytes = static_cast<const unsigned char*>(message);
    if ((bytes[0] & 0x7f) == 2) ++presses_[bytes[1]];
    return false;
  }
  // The presses of the key pressed most often.
  int MostPressed() const {
    int most = 0;
    for (const auto& [code, count] : presses_) most = std::max(most, count);
    return most;
  }

 private:
  std::map<int, int> presses_;
};

// xdotool's name for a key in Qt's portable text: "Ctrl+Shift+S" is ctrl+shift+s.
QString XdotoolName(const std::string& key) {
  QStringList parts = QString::fromStdString(key).split('+');
  for (QString& part : parts) {
    if (part == "Ctrl" || part == "Shift" || part == "Alt" || part.size() == 1)
      part = part.toLower();
    else if (part == "PgDown")
      part = "Page_Down";
    else if (part == "PgUp")
      part = "Page_Up";
  }
  return parts.join('+');
}

// Runs xdotool while the window goes on handling what it sends, then lets
// the window finish with the last event.
void Xdotool(const QStringList& args) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), args);
  ASSERT_TRUE(xdotool.waitForStarted(5000)) << "xdotool is missing";
  while (xdotool.state() != QProcess::NotRunning) QTest::qWait(5);
  ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
  QTest::qWait(200);
}

class X11KeysTest : public ReadmeKeysTest {
 protected:
  void Press(const std::string& key) override { Xdotool({"key", XdotoolName(key)}); }

  // Opens a catalog of `entries` entries and puts the keyboard in the list.
  QListView* OpenInTheList(int entries) {
    std::string text = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (int i = 0; i < entries; ++i)
      text += "\n#: src/long.c:" + std::to_string(i) + "\nmsgid \"m" + std::to_string(i) +
              "\"\nmsgstr \"\"\n";
    const std::string path = dir().File("long.po");
    WriteBytes(path, text);
    Start();
    form().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form()));
    OpenFile(path);
    QListView* list = List();
    list->setFocus();
    EXPECT_EQ(CurrentRow(), 0);
    return list;
  }
};

TEST_F(X11KeysTest, EveryKeyTheReadmeListsRunsItsCommand) { CheckEveryKey(); }

// Ten presses of Down 60 ms apart while Alt is held, faster than a button's
// animated click lasts, move ten rows.
TEST_F(X11KeysTest, TenQuickPressesMoveTenRows) {
  OpenInTheList(40);
  KeyPressCounter counter;
  QStringList args = {"keydown", "--delay", "0", "alt"};
  for (int i = 0; i < 10; ++i)
    args << "keydown"
         << "--delay"
         << "0"
         << "Down"
         << "sleep"
         << "0.03"
         << "keyup"
         << "--delay"
         << "0"
         << "Down"
         << "sleep"
         << "0.03";
  args << "keyup"
       << "alt";
  Xdotool(args);
  // A slow build may still be working through the presses.
  EXPECT_TRUE(QTest::qWaitFor([&] { return counter.MostPressed() == 10; }, 5000));
  QTest::qWait(100);
  EXPECT_EQ(counter.MostPressed(), 10);
  EXPECT_EQ(CurrentRow(), 10);
}

// A held key moves one row for its press and one for every auto-repeat.
TEST_F(X11KeysTest, HoldingTheKeyMovesOneRowPerRepeat) {
  OpenInTheList(500);
  KeyPressCounter counter;
  Xdotool({"keydown", "alt+Down", "sleep", "1.5", "keyup", "Down", "keyup", "alt"});
  // A slow build may still be working through the repeats: wait until no
  // more arrive.
  for (int seen = -1; seen != counter.MostPressed();) {
    seen = counter.MostPressed();
    QTest::qWait(300);
  }
  const int presses = counter.MostPressed();
  if (presses < 2) GTEST_SKIP() << "this X server does not repeat held keys";
  EXPECT_EQ(CurrentRow(), presses);
}

// Typed from the keyboard, a translation replaced by Ctrl+B comes back with
// Ctrl+Z, and no question is asked.
TEST_F(X11KeysTest, CtrlZBringsBackWhatCtrlBReplaced) {
  OpenInTheList(3);
  auto* text2 = Find<QPlainTextEdit>("Text2");
  text2->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([text2] { return text2->hasFocus(); }, 2000));
  Xdotool({"type", "--delay", "20", "typed here"});
  ASSERT_EQ(Text2(), "typed here");
  Xdotool({"key", "ctrl+b"});
  EXPECT_EQ(Text2(), "m0");
  Xdotool({"key", "ctrl+z"});
  EXPECT_EQ(Text2(), "typed here");
  EXPECT_TRUE(messages().empty());
}

// The mouse wheel over the msgid scrolls a long one to its last line.
TEST_F(X11KeysTest, TheWheelScrollsALongMsgidToItsEnd) {
  std::string msgid;
  for (int i = 0; i < 40; ++i)
    msgid +=
        "\"  --option-" + std::to_string(i) + "    does thing " + std::to_string(i) + "\\n\"\n";
  const std::string path = dir().File("help.po");
  WriteBytes(path,
             "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
             "#: src/main.c:1\nmsgid \"\"\n" +
                 msgid + "\"Report bugs to the end.\"\nmsgstr \"\"\n");
  Start();
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  OpenFile(path);
  auto* text1 = Find<QPlainTextEdit>("Text1");
  // The empty first quoted line, forty options and the last line.
  ASSERT_EQ(text1->document()->blockCount(), 42);
  auto last_shown = [text1] {
    return text1->cursorForPosition(QPoint(5, text1->viewport()->height() - 5)).blockNumber();
  };
  EXPECT_LT(last_shown(), 10);
  // xdotool counts the screen's own pixels, which the scale makes larger.
  const QPoint centre = text1->mapToGlobal(text1->rect().center()) * text1->devicePixelRatio();
  QStringList args = {"mousemove", QString::number(centre.x()), QString::number(centre.y())};
  for (int i = 0; i < 30; ++i)
    args << "click"
         << "5";
  Xdotool(args);
  EXPECT_EQ(last_shown(), 41);
  EXPECT_TRUE(text1->toPlainText().endsWith("Report bugs to the end."));
}

// What a real display shows: every control of the three windows inside its
// frame and the client area, restored and maximized (maximized only where a
// window manager does it), at the display's scale.
class X11LayoutTest : public UiTest {};

TEST_F(X11LayoutTest, EveryControlLiesInsideItsFrameAndTheWindow) {
  WriteSettings();
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
  const std::vector<std::string> outer = {"Label3", "Label4"};
  for (bool maximized : {true, false}) {
    SCOPED_TRACE(maximized ? "maximized" : "restored");
    if (!maximized) {
      form().showNormal();
      QTest::qWait(300);
    }
    EXPECT_TRUE(ControlsOutOfPlace(&form(), outer).empty())
        << ::testing::PrintToString(ControlsOutOfPlace(&form(), outer));
    EXPECT_TRUE(ClippedCaptions(&form()).empty())
        << ::testing::PrintToString(ClippedCaptions(&form()));
  }
  for (const char* item : {"mnu_Config", "mnu_about"}) {
    SCOPED_TRACE(item);
    std::vector<std::string> faults;
    OnNextDialog([&faults](QWidget* dialog) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
      faults = ControlsOutOfPlace(dialog);
      for (const std::string& clipped : ClippedCaptions(dialog)) faults.push_back(clipped);
      CloseDialog(dialog, Close::kCancel);
    });
    Trigger(item);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  }
}

// The tabs of Arabic's six forms, each readable, over a right-to-left box,
// as the fonts of a real display draw them.
TEST_F(X11LayoutTest, EveryTabOfAPluralEntryShowsWhole) {
  WriteSettings("Arabic", "UTF-8", "True");
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
  WriteBytes(dir().File("ar.po"), kArabic);
  OpenFile(dir().File("ar.po"));
  SetCurrentRow(1);
  auto* tabs = form().findChild<QTabBar*>("TPlural");
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(tabs->isVisible());
  EXPECT_EQ(tabs->count(), 6);
  EXPECT_TRUE(TabsNotShownWhole(tabs).empty()) << ::testing::PrintToString(TabsNotShownWhole(tabs));
  const std::vector<std::string> outer = {"Label3", "Label4"};
  for (bool maximized : {true, false}) {
    SCOPED_TRACE(maximized ? "maximized" : "restored");
    if (!maximized) {
      form().showNormal();
      QTest::qWait(300);
    }
    EXPECT_TRUE(ControlsOutOfPlace(&form(), outer).empty())
        << ::testing::PrintToString(ControlsOutOfPlace(&form(), outer));
  }
  EXPECT_EQ(form().findChild<QPlainTextEdit*>("Text2")->layoutDirection(), Qt::RightToLeft);
}

// The previous source of a fuzzy entry, in the panel below the controls:
// every line of it in sight, the panel inside the window, and the design's
// client area kept at the restored size.
TEST_F(X11LayoutTest, ThePreviousSourceShowsWholeInsideTheWindow) {
  WriteSettings("Arabic", "UTF-8", "True");
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
  WriteBytes(
      dir().File("fuzzy.po"),
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      "#: src/main.c:1\n#, fuzzy\n#| msgctxt \"toolbar\"\n"
      "#| msgid \"Open the selected file in a new window and keep the old one\"\n"
      "msgctxt \"menu\"\nmsgid \"Open the chosen file in a new tab and keep the old one open\"\n"
      "msgstr \"\xd8\xa7\xd9\x81\xd8\xaa\xd8\xad\"\n");
  OpenFile(dir().File("fuzzy.po"));
  auto* previous = form().findChild<QTextEdit*>("LPrevious");
  ASSERT_NE(previous, nullptr);
  EXPECT_TRUE(previous->toPlainText().contains("selected"));
  const std::vector<std::string> outer = {"Label3", "Label4"};
  for (bool maximized : {true, false}) {
    SCOPED_TRACE(maximized ? "maximized" : "restored");
    if (!maximized) {
      form().showNormal();
      QTest::qWait(300);
      EXPECT_NEAR(form().centralWidget()->height(), TwipsToPixelsY(&form(), Form1::kClientHeight),
                  1);
    }
    ASSERT_TRUE(previous->isVisible());
    EXPECT_TRUE(ControlsOutOfPlace(&form(), outer).empty())
        << ::testing::PrintToString(ControlsOutOfPlace(&form(), outer));
    const QRect shown(previous->mapTo(&form(), QPoint(0, 0)), previous->size());
    EXPECT_TRUE(form().rect().contains(shown));
    EXPECT_LE(previous->document()->size().height(), previous->viewport()->height());
    EXPECT_GE(shown.top(), form().centralWidget()->geometry().bottom());
  }
}

// The list as a real display draws it: rows that do not overlap, each as high
// as its lines; the source line under the references lighter than they are;
// an entry without references drawn on one line; and every reference whole
// or reached by scrolling.
TEST_F(X11LayoutTest, ListRowsReadWhole) {
  WriteSettings("French", "UTF-8", "False");
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
  const std::string text =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      "#: src/cal.c:10\nmsgid \"March\"\nmsgstr \"Mars\"\n\n"
      "#: src/cal.c:11\nmsgctxt \"abbrev. month\"\nmsgid \"March\"\nmsgstr \"Mar\"\n\n"
      "#: src/a.c:1 src/a.c:2\n#: src/b.c:3\n#: src/c.c:4\nmsgid \"Usage\"\nmsgstr \"\"\n\n"
      "msgctxt \"alt. month\"\nmsgid \"March\"\nmsgstr \"\"\n";
  WriteBytes(dir().File("rows.po"), text);
  OpenFile(dir().File("rows.po"));
  ASSERT_EQ(RowCount(), 4);
  QListView* list = List();
  const QFontMetrics metrics(list->font());
  const int lines[] = {2, 2, 4, 1};
  for (bool maximized : {true, false}) {
    SCOPED_TRACE(maximized ? "maximized" : "restored");
    if (!maximized) form().showNormal();
    QTest::qWait(300);
    QRect above;
    for (int row = 0; row < 4; ++row) {
      SCOPED_TRACE(row);
      const QRect rect = list->visualRect(list->model()->index(row, 0));
      EXPECT_GE(rect.height(), lines[row] * metrics.lineSpacing());
      if (row > 0) {
        EXPECT_LT(above.bottom(), rect.top()) << "rows overlap";
      }
      EXPECT_TRUE(list->viewport()->rect().contains(rect.topLeft())) << "row out of sight";
      above = rect;
    }
    const QImage shown = list->viewport()->grab().toImage();
    const double scale = shown.devicePixelRatio();
    const int text_left = list->visualRect(list->model()->index(0, 0)).left() + 24;
    // The darkest grey of what is drawn in `band` (in the list's own
    // coordinates) right of the mark.
    auto darkest = [&](QRect band) {
      int least = 255;
      band.setLeft(std::max(band.left(), text_left));
      band = QRect(QPoint(band.left() * scale, band.top() * scale),
                   QPoint(band.right() * scale, band.bottom() * scale))
                 .intersected(shown.rect());
      for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
          least = std::min(least, qGray(shown.pixel(x, y)));
      return least;
    };
    // Row 1 is not selected: dark references over a lighter source line.
    const QRect row = list->visualRect(list->model()->index(1, 0));
    const int references = darkest(row.adjusted(0, 0, 0, -row.height() / 2));
    const int source = darkest(row.adjusted(0, row.height() / 2, 0, 0));
    const int paper = qGray(list->palette().color(QPalette::Base).rgb());
    EXPECT_LT(references, 100) << "references are drawn dark";
    EXPECT_GT(source, references + 30) << "the source line is lighter";
    EXPECT_LT(source, paper - 60) << "the source line is still drawn";
    EXPECT_LT(darkest(list->visualRect(list->model()->index(3, 0))), 120)
        << "an entry without references shows its source line";
    // Whole in the row, or reached by scrolling.
    const int reach = list->horizontalScrollBar()->maximum() + list->viewport()->width();
    for (const char* reference : {"#: src/a.c:1 src/a.c:2", "#: src/cal.c:11"})
      EXPECT_LE(metrics.horizontalAdvance(reference) + 24, reach) << reference;
  }
}

}  // namespace
