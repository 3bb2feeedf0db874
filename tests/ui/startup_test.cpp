/*
 * Checks what the program does between launch and an idle window, for each state its settings file
 * can be in: missing, empty, filled in many ways, a folder, read-only, or removed later. Tests
 * prepare Trans.cfg and register their dialog callback before Start, since a first run shows its
 * dialog inside that call. Afterwards they compare the file's bytes, the message boxes, the
 * caption in Label2 and the settings in memory. Reading direction is checked by
 * ExpectReadingOrder, which has Place lay out sample lines and measures where they land. The
 * parameterised suites run one body over a table of cases.
 */
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <filesystem>
#include <map>
#include <ostream>

#include "tests/settings_fixtures.h"
#include "tests/test_support.h"
#include "tests/ui/dialog_reader.h"
#include "tests/ui/ui_harness.h"

namespace {

// The trailing space is part of the message, which the tests compare whole.
const char kFirstRunMessage[] = "configuration file didn't exist and will be generated ";

// Records, and closes, every modal dialog that shows while it lives.
class DialogSpy : public QObject {
 public:
  // Watching begins on construction, so a spy has to be created before the call that might open a
  // dialog.
  DialogSpy() { Poll(); }
  const std::vector<QString>& seen() const { return seen_; }

 private:
  void Poll() {
    // Each shot arms the next, 5 ms later. The timer also fires in the event loop of a modal
    // dialog, so a dialog can be closed while the code that opened it is still blocked. With the
    // spy as context object, a pending shot is dropped when the spy is destroyed.
    QTimer::singleShot(5, this, [this] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        // The name is recorded before the dialog is rejected, because its opener may delete it
        // once it closes.
        seen_.push_back(dialog->objectName());
        dialog->reject();
      }
      Poll();
    });
  }
  std::vector<QString> seen_;
};

// Where the box lays out one line of `text`, as it would paint it.
struct Placement {
  // The edges of the text count from the start of the line, and width is the room the line has.
  // All three stay 0 if the block has no line.
  double left = 0;
  double right = 0;
  double width = 0;
  Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
};

// Replaces the text of the box and leaves it empty, so call it only on a box whose content no
// longer matters.
Placement Place(QPlainTextEdit* box, const QString& text) {
  box->setPlainText(text);
  const QTextBlock block = box->document()->firstBlock();
  // Called for its side effect: a plain text layout lays a block out only when asked about it, and
  // before that the block may have no lines to measure.
  box->document()->documentLayout()->blockBoundingRect(block);
  Placement placement;
  placement.direction = block.textDirection();
  if (block.layout()->lineCount() > 0) {
    const QTextLine line = block.layout()->lineAt(0);
    // Measured from where the line may start, inside the document's margin.
    placement.left = line.naturalTextRect().left() - line.x();
    placement.right = line.naturalTextRect().right() - line.x();
    placement.width = line.width();
  }
  box->clear();
  return placement;
}

// Checks that `box` reads and aligns right to left, or left to right, both in
// its settings and in where it really puts Arabic and Latin lines.
void ExpectReadingOrder(QPlainTextEdit* box, bool right_to_left) {
  const Qt::LayoutDirection direction = right_to_left ? Qt::RightToLeft : Qt::LeftToRight;
  EXPECT_EQ(box->layoutDirection(), direction);
  const QTextOption option = box->document()->defaultTextOption();
  EXPECT_EQ(option.textDirection(), direction);
  // Only the horizontal flags are compared, so vertical alignment bits cannot upset the check.
  EXPECT_EQ(option.alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter),
            right_to_left ? Qt::AlignRight : Qt::AlignLeft);
  // Both scripts are tried in either direction, which shows that the order comes from the setting
  // and not from the first letters of the text.
  for (const QString& text : {QStringLiteral("مرحبا بالعالم"), QStringLiteral("Hello")}) {
    SCOPED_TRACE(text.toStdString());
    const Placement line = Place(box, text);
    // A line that filled the box would touch both edges and prove nothing. With a width of 400 and
    // a text of 60, 400 > 240 holds, and right-aligned text then spans about 340 to 400. A block
    // without lines fails here as well, since 0 > 0 is false. The assertion leaves this helper
    // only, not the calling test.
    ASSERT_GT(line.width, 4 * (line.right - line.left)) << "the line should be short";
    EXPECT_EQ(line.direction, direction);
    if (right_to_left)
      EXPECT_NEAR(line.right, line.width, 1.0);
    else
      EXPECT_NEAR(line.left, 0.0, 1.0);
  }
}

class StartupTest : public UiTest {
 protected:
  QPlainTextEdit* Box(const char* name) { return Find<QPlainTextEdit>(name); }
};

// A first run: no settings file, or an empty one, and however the dialog that
// it opens is closed.
struct FirstRunCase {
  // Also the last part of the test's name, so it must be unique in its suite and hold only
  // letters, digits and underscores.
  const char* name;
  bool empty_file;  // otherwise no file at all
  Close close;
};

// Names the case in test output.
void PrintTo(const FirstRunCase& c, std::ostream* os) { *os << c.name; }

class FirstRunTest : public StartupTest, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(FirstRunTest, SaysSoThenAsksWithTheDefaultsAndStartsRightToLeft) {
  // An empty file has to lead to the same first run as no file at all.
  if (GetParam().empty_file) WriteBytes(dir().File("Trans.cfg"), "");
  std::vector<std::pair<QString, MsgButtons>> boxes;
  // This responder keeps the buttons along with the prompt, so the test can check that the message
  // offers nothing but OK.
  SetMessageResponder([&boxes](const QString& prompt, MsgButtons buttons) {
    boxes.emplace_back(prompt, buttons);
    return MsgAnswer::kOk;
  });
  DialogSeen seen;
  std::string file_while_shown;
  // Runs while the dialog is open and Start has not yet returned. The window's visibility and the
  // file's bytes must be taken here, as both may differ by the time Start is done.
  OnNextDialog([&](QWidget* dialog) {
    ReadDialog(dialog, seen);
    seen.main_window_visible = form().isVisible();
    file_while_shown = ReadBytes(dir().File("Trans.cfg"));
    CloseDialog(dialog, GetParam().close);
  });
  Start();

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, kFirstRunMessage);
  EXPECT_EQ(boxes[0].second, MsgButtons::kOk);

  ASSERT_EQ(seen.times, 1);
  EXPECT_EQ(seen.name, "PConfigForm");
  EXPECT_FALSE(seen.main_window_visible) << "the dialog comes before the main window";
  EXPECT_EQ(seen.fields, DefaultFields());
  EXPECT_TRUE(seen.right_to_left);
  EXPECT_EQ(file_while_shown, kDefaultSettingsFile)
      << "the defaults are written before the dialog shows";

  // Only Save writes the file again, and a ticked box is then written as "true" where the defaults
  // have "True". Cancel and the close box leave the defaults byte for byte.
  const bool saved = GetParam().close == Close::kSave;
  EXPECT_EQ(ReadBytes(dir().File("Trans.cfg")),
            saved ? Replaced(kDefaultSettingsFile, "Right To Left=True", "Right To Left=true")
                  : kDefaultSettingsFile);
  // The settings in memory must match the file in either case, down to the spelling of the
  // right-to-left value.
  const TranslatorSettings& memory = form().settings();
  EXPECT_EQ((std::vector<std::string>{memory.CfgName, memory.CfgEMail, memory.CfgLanguage,
                                      memory.CfgTeamMail, memory.CfgMimeType, memory.CfgContentType,
                                      memory.CfgContentEncoding, memory.CfgCharset,
                                      memory.CfgRightToLeft}),
            (std::vector<std::string>{"UnKnown", "UnKnown", "UnKnown", "UnKnown", "1.0",
                                      "text/plain", "8bit", "CP1256", saved ? "true" : "True"}));

  EXPECT_TRUE(form().isVisible());
  EXPECT_EQ(Find<QLabel>("Label2")->text(), "UnKnown(CP1256)");
  // Holds for every way of closing, because "True" and "true" both mean right to left.
  ExpectReadingOrder(Box("Text2"), true);
}

INSTANTIATE_TEST_SUITE_P(Startup, FirstRunTest,
                         ::testing::Values(FirstRunCase{"NoFileCancel", false, Close::kCancel},
                                           FirstRunCase{"NoFileCloseBox", false, Close::kCloseBox},
                                           FirstRunCase{"NoFileSave", false, Close::kSave},
                                           FirstRunCase{"EmptyFileCancel", true, Close::kCancel},
                                           FirstRunCase{"EmptyFileSave", true, Close::kSave}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, WhatTheFirstRunDialogSavesCaptionsAndDirectsTheWindow) {
  // Only three fields are changed. The rest keep the defaults the dialog opened with, which the
  // comparison of the whole file confirms.
  OnNextDialog([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("T_Lang")->setText("Persian");
    dialog->findChild<QLineEdit*>("T_Charset")->setText("UTF-8");
    dialog->findChild<QCheckBox*>("C_RTL")->setChecked(false);
    CloseDialog(dialog, Close::kSave);
  });
  Start();
  EXPECT_EQ(
      ReadBytes(dir().File("Trans.cfg")),
      Replaced(Replaced(Replaced(kDefaultSettingsFile, "Language=UnKnown", "Language=Persian"),
                        "Charset=CP1256", "Charset=UTF-8"),
               "Right To Left=True", "Right To Left=False"));
  // The saved values reach the settings in memory, the caption and the box during the same start,
  // without a second launch.
  EXPECT_EQ(form().settings().CfgLanguage, "Persian");
  EXPECT_EQ(Find<QLabel>("Label2")->text(), "Persian(UTF-8)");
  ExpectReadingOrder(Box("Text2"), false);
}

// A settings file that is there and not empty: no question, and the window
// takes its caption and direction from the file.
struct SettingsCase {
  // The file is written as it stands, and label2 and right_to_left are what the window must make
  // of it.
  const char* name;
  std::string file;
  QString label2;
  bool right_to_left;
};

// Names the case in test output.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class SettingsFileTest : public StartupTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsFileTest, CaptionAndDirectionComeFromTheFile) {
  WriteBytes(dir().File("Trans.cfg"), GetParam().file);
  // Must exist before Start. Should a dialog open after all, the spy closes it, so the test fails
  // instead of hanging.
  DialogSpy spy;
  Start();
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(spy.seen().empty());
  EXPECT_EQ(ReadBytes(dir().File("Trans.cfg")), GetParam().file) << "start-up writes nothing";
  EXPECT_EQ(Find<QLabel>("Label2")->text(), GetParam().label2);
  ExpectReadingOrder(Box("Text2"), GetParam().right_to_left);
}

// The rules these cases pin down: right to left needs the value "true" in any letter case, and
// "yes" or " True" count as false. A blank after "=" stays in the value, while blanks at the end
// of the charset are dropped. Keys match in any case and order, with a blank allowed before "=".
// Lines starting with "#" are skipped, and the first of two equal keys wins, so "LANGUAGE=Farsi"
// beats the later "Language=Second". A missing key gives an empty text, hence "()".
INSTANTIATE_TEST_SUITE_P(
    Startup, SettingsFileTest,
    ::testing::Values(
        SettingsCase{"Defaults", kDefaultSettingsFile, "UnKnown(CP1256)", true},
        SettingsCase{"LowerCaseTrue", Replaced(kDefaultSettingsFile, "=True", "=true"),
                     "UnKnown(CP1256)", true},
        SettingsCase{"UpperCaseTrue", Replaced(kDefaultSettingsFile, "=True", "=TRUE"),
                     "UnKnown(CP1256)", true},
        SettingsCase{"False", Replaced(kDefaultSettingsFile, "=True", "=False"), "UnKnown(CP1256)",
                     false},
        SettingsCase{"Yes", Replaced(kDefaultSettingsFile, "=True", "=yes"), "UnKnown(CP1256)",
                     false},
        SettingsCase{"SpaceBeforeTrue", Replaced(kDefaultSettingsFile, "=True", "= True"),
                     "UnKnown(CP1256)", false},
        SettingsCase{"NoRightToLeftLine", "Language=Arabic\r\nCharset=CP1256\r\n", "Arabic(CP1256)",
                     false},
        SettingsCase{"NoLanguageOrCharset", "Name=Tester\r\nRight To Left=True\r\n", "()", true},
        SettingsCase{"SpaceAfterEquals", "Language= Arabic\r\nCharset=CP1256  \r\n",
                     " Arabic(CP1256)", false},
        SettingsCase{"KeysInAnyCaseAndOrder",
                     "# Language=Commented\r\ncharset =UTF-8\r\nLANGUAGE=Farsi\r\n"
                     "Language=Second\r\nright to left=True\r\n",
                     "Farsi(UTF-8)", true},
        SettingsCase{"NoLineEndAtTheEnd", "Language=Urdu\nCharset=CP1256\nRight To Left=True",
                     "Urdu(CP1256)", true},
        // The language shows whole whatever charset it was written in: UTF-8,
        // the file's own charset, or CP1256 when the file names none it knows.
        SettingsCase{"LanguageInUtf8", "Language=العربية\r\nCharset=CP1256\r\n", "العربية(CP1256)",
                     false},
        SettingsCase{"LanguageInTheFilesCharset",
                     "Language=\xC7\xE1\xDA\xD1\xC8\xED\xC9\r\nCharset=CP1256\r\n",
                     "العربية(CP1256)", false},
        SettingsCase{"LanguageInAnotherCharset",
                     "Language=\xF2\xD5\xD3\xD3\xCB\xC9\xCA\r\nCharset=KOI8-R\r\n",
                     "Русский(KOI8-R)", false},
        SettingsCase{"LanguageWithoutACharsetLine", "Language=\xC7\xE1\xDA\xD1\xC8\xED\xC9\r\n",
                     "العربية()", false},
        SettingsCase{"LanguageWithAnUnknownCharset",
                     "Language=\xC7\xE1\xDA\xD1\xC8\xED\xC9\r\nCharset=no-such\r\n",
                     "العربية(no-such)", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The msgid box keeps reading left to right whatever the translations do, and
// whatever script a msgid begins with.
TEST_F(StartupTest, TheMsgidBoxReadsLeftToRightWhenTranslationsReadRightToLeft) {
  WriteSettings("Arabic", "CP1256", "True");
  Start();
  // Checked first to show that the setting took effect. Otherwise the next line would also pass in
  // a window that reads left to right throughout.
  ExpectReadingOrder(Box("Text2"), true);
  ExpectReadingOrder(Box("Text1"), false);
}

// The keyboard starts in the list of modules, whether or not the first-run
// dialog came first, and Tab walks the controls in their designed order.
class FocusTest : public StartupTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FocusTest, StartsInTheListAndTabsInDesignOrder) {
  // True means no settings file, so the first-run dialog opens and is saved. False writes
  // settings, and no dialog callback is needed.
  if (GetParam()) {
    OnNextDialog([](QWidget* dialog) { CloseDialog(dialog, Close::kSave); });
  } else {
    WriteSettings();
  }
  Start();
  // Stops the test before the next line would call through a null pointer.
  ASSERT_NE(form().focusWidget(), nullptr);
  EXPECT_EQ(form().focusWidget()->objectName(), "LMod");
  // No catalog is open here, so Text2 and the four navigation buttons are disabled. They are
  // listed all the same: this is the designed chain, not just the stops reachable now.
  EXPECT_EQ(TabOrder(&form(), "LMod"),
            (std::vector<std::string>{"LMod", "Text2", "Text1", "Command1", "BPrev", "BNext",
                                      "BLast", "BFirst", "Command2"}));
}

INSTANTIATE_TEST_SUITE_P(Startup, FocusTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "AfterTheFirstRunDialog" : "WithSettings");
});

TEST_F(StartupTest, LeavesAnEmptyWindowWaitingForACatalog) {
  WriteSettings();
  Start();
  // "Translate", marked only once translations are stored and not saved.
  EXPECT_EQ(form().windowTitle(), "Translate[*]");
  // Qt shows the "[*]" of the title as a mark only while this flag is set, and windowTitle()
  // returns the placeholder itself.
  EXPECT_FALSE(form().isWindowModified());
  // Tested with a mask because the window state is a set of flags that may hold others as well.
  EXPECT_TRUE(form().windowState() & Qt::WindowMaximized);
  EXPECT_EQ(RowCount(), 0);
  for (const char* name : {"Text1", "Text2"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Box(name)->toPlainText().isEmpty());
  }
  EXPECT_FALSE(Box("Text2")->isEnabled());
  // The msgid box is never editable, but always readable.
  EXPECT_TRUE(Box("Text1")->isEnabled());
  EXPECT_TRUE(Box("Text1")->isReadOnly());
  EXPECT_TRUE(Find<QLabel>("Label4")->text().isEmpty());
  EXPECT_TRUE(Find<QLabel>("Label5")->text().isEmpty());
  // With no entries there is nowhere to go, so all four navigation buttons are off, while the two
  // command buttons and the menus below stay on.
  for (const char* name : {"BFirst", "BPrev", "BNext", "BLast"})
    EXPECT_FALSE(Find<QPushButton>(name)->isEnabled()) << name;
  for (const char* name : {"Command1", "Command2"})
    EXPECT_TRUE(Find<QPushButton>(name)->isEnabled()) << name;
  for (const char* name : {"mnu_File", "mnu_Open", "mnu_save", "mnu_saveas", "mnu_Quit", "mnu_Edit",
                           "mnu_copysame", "mnu_Config", "mnu_Help", "mnu_about"})
    EXPECT_TRUE(Find<QAction>(name)->isEnabled()) << name;
  EXPECT_TRUE(form().catalog().PoText.empty());
}

// Settings file trouble at start-up: the program goes on, the dialog opens and
// closes, a save that fails says which file and why, and the file is left as
// it was.
struct TroubleCase {
  // Used as the last part of the test's name as well.
  const char* name;
  bool folder;  // Trans.cfg is a folder; otherwise an empty read-only file
  Close close;
};

// Names the case in test output.
void PrintTo(const TroubleCase& c, std::ostream* os) { *os << c.name; }

class SettingsTroubleTest : public StartupTest,
                            public ::testing::WithParamInterface<TroubleCase> {};

TEST_P(SettingsTroubleTest, StartUpStillShowsTheWindow) {
  const std::string path = dir().File("Trans.cfg");
  if (GetParam().folder) {
    // The path then exists but cannot be read or written as a file, and start-up must treat it
    // like a first run.
    std::filesystem::create_directory(path);
  } else {
    // Written before the permissions change, because a file with mode 0444 would refuse the write.
    WriteBytes(path, "");
    std::filesystem::permissions(path, std::filesystem::perms(0444));
  }
  DialogSeen seen;
  OnNextDialog([&](QWidget* dialog) {
    ReadDialog(dialog, seen);
    CloseDialog(dialog, GetParam().close);
  });
  Start();

  EXPECT_TRUE(form().isVisible());
  EXPECT_EQ(seen.times, 1);
  EXPECT_EQ(seen.name, "PConfigForm");
  // Asserted, since the next line takes the first message by index.
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages()[0], kFirstRunMessage);
  // Only a save the user asked for reports its failure, as a second message. After Cancel the
  // first-run message stands alone, even though the defaults could not be written either.
  if (GetParam().close == Close::kSave) {
    ASSERT_EQ(messages().size(), 2u);
    const QString& failure = messages()[1];
    EXPECT_TRUE(failure.contains("Trans.cfg")) << failure.toStdString();
    EXPECT_TRUE(failure.contains(GetParam().folder ? "not a file" : "read-only"))
        << failure.toStdString();
  } else {
    EXPECT_EQ(messages().size(), 1u);
  }
  // A normal first run shows "UnKnown(CP1256)". Here no defaults reached the file, and both the
  // language and the charset are empty.
  EXPECT_EQ(Find<QLabel>("Label2")->text(), "()");
  EXPECT_FALSE(Box("Text2")->isEnabled());
  if (GetParam().folder) {
    EXPECT_TRUE(std::filesystem::is_directory(path));
  } else {
    // The failed save must neither fill the file nor lift its write protection.
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(PermissionBits(path), 0444u);
  }
}

INSTANTIATE_TEST_SUITE_P(Startup, SettingsTroubleTest,
                         ::testing::Values(TroubleCase{"FolderCancel", true, Close::kCancel},
                                           TroubleCase{"FolderSave", true, Close::kSave},
                                           TroubleCase{"ReadOnlyEmptyCancel", false,
                                                       Close::kCancel},
                                           TroubleCase{"ReadOnlyEmptySave", false, Close::kSave}),
                         [](const auto& info) { return std::string(info.param.name); });

// The settings file removed while the program runs: the dialog opens empty and
// closes either way; Save writes what it showed.
TEST_F(StartupTest, ASettingsFileRemovedAfterStartUpLeavesTheDialogWorking) {
  WriteSettings("Arabic", "CP1256", "True");
  Start();
  const std::string path = dir().File("Trans.cfg");
  std::filesystem::remove(path);

  // Save has to come last: it creates the file again, and the two rounds before it need the file
  // to be missing.
  for (Close close : {Close::kCancel, Close::kCloseBox, Close::kSave}) {
    SCOPED_TRACE(static_cast<int>(close));
    DialogSeen seen;
    // Registered anew in each round, since a callback serves the next dialog only.
    OnNextDialog([&](QWidget* dialog) {
      ReadDialog(dialog, seen);
      CloseDialog(dialog, close);
    });
    Trigger("mnu_Config");
    EXPECT_EQ(seen.times, 1);
    // The dialog fills its fields from the file, not from memory, where "Arabic" and "CP1256" are
    // still held. With no file, every field is empty and the box is unticked.
    EXPECT_EQ(seen.fields, (Fields{{"T_Name", ""},
                                   {"T_Mail", ""},
                                   {"T_Lang", ""},
                                   {"T_TeamMail", ""},
                                   {"T_Mime", ""},
                                   {"T_Content", ""},
                                   {"T_Encoding", ""},
                                   {"T_Charset", ""}}));
    EXPECT_FALSE(seen.right_to_left);
    // No dialog may be left open, or the next round would start on top of it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Cancel and the close box must not bring the file back. Only Save does.
    EXPECT_EQ(std::filesystem::exists(path), close == Close::kSave);
  }
  EXPECT_TRUE(messages().empty());
  // Save writes every key even when its value is empty, below a comment line and with CRLF line
  // ends. An unticked box is written as "False".
  EXPECT_EQ(ReadBytes(path),
            "# Translation configuration File\r\nName=\r\nEMail=\r\nLanguage=\r\nTeam Mail=\r\n"
            "Mime Type=\r\nContent Type=\r\nContent Encoding=\r\nCharset=\r\n"
            "Right To Left=False\r\n");
  // The caption still shows what start-up read, although the file just saved has an empty language
  // and charset.
  EXPECT_EQ(Find<QLabel>("Label2")->text(), "Arabic(CP1256)");
  EXPECT_TRUE(form().isVisible());
}

}  // namespace
