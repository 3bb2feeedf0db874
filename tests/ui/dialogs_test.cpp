#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>

#include "5_ui/twips.h"
#include "tests/test_support.h"
#include "tests/ui/dialog_reader.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/ui_harness.h"

namespace {

class DialogTest : public UiTest {
 protected:
  // Opens Edit > Configuration, looks at the dialog, lets `edit` change it and
  // closes it as `how` says.
  DialogSeen Configure(Close how, std::function<void(QWidget*)> edit = nullptr) {
    DialogSeen seen;
    OnNextDialog([&seen, how, edit](QWidget* dialog) {
      ReadDialog(dialog, seen);
      if (edit) edit(dialog);
      CloseDialog(dialog, how);
    });
    Trigger("mnu_Config");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog closed";
    return seen;
  }

  std::string SettingsBytes() { return ReadBytes(dir().File("Trans.cfg")); }
  void WriteSettingsBytes(const std::string& bytes) { WriteBytes(dir().File("Trans.cfg"), bytes); }
};

// The dialog reads the file, not memory: a file changed after start-up is what
// it shows, key by key whatever the order, spaces after "=" included; Save
// writes it back in the file's own order and takes it into memory, while the
// main window keeps what it read at start-up.
TEST_F(DialogTest, ShowsTheFileAsItIsAndSavesItBack) {
  WriteSettings("Arabic", "CP1256", "True");
  Start();
  WriteSettingsBytes(
      "# written by hand\r\nCharset=UTF-8\r\nright to left=TRUE\r\nContent Encoding=base64\r\n"
      "Name= Ahmad Saleh\r\ncontent type=text/x-po\r\nEMail=ahmad@example.org  \r\n"
      "Language=Arabic (Egypt)\r\nTeam Mail=team@example.org\r\nMime Type=2.0\r\n"
      "Name=Second\r\n");

  const DialogSeen seen = Configure(Close::kSave);
  const Fields expected = {{"T_Name", " Ahmad Saleh"},
                           {"T_Mail", "ahmad@example.org"},
                           {"T_Lang", "Arabic (Egypt)"},
                           {"T_TeamMail", "team@example.org"},
                           {"T_Mime", "2.0"},
                           {"T_Content", "text/x-po"},
                           {"T_Encoding", "base64"},
                           {"T_Charset", "UTF-8"}};
  EXPECT_EQ(seen.fields, expected);
  EXPECT_TRUE(seen.right_to_left);
  EXPECT_EQ(SettingsBytes(), SettingsFile(expected, "true"));

  const TranslatorSettings& memory = form().settings();
  EXPECT_EQ(memory.CfgName, " Ahmad Saleh");
  EXPECT_EQ(memory.CfgEMail, "ahmad@example.org");
  EXPECT_EQ(memory.CfgLanguage, "Arabic (Egypt)");
  EXPECT_EQ(memory.CfgTeamMail, "team@example.org");
  EXPECT_EQ(memory.CfgMimeType, "2.0");
  EXPECT_EQ(memory.CfgContentType, "text/x-po");
  EXPECT_EQ(memory.CfgContentEncoding, "base64");
  EXPECT_EQ(memory.CfgCharset, "UTF-8");
  EXPECT_EQ(memory.CfgRightToLeft, "true");

  // Settings reach the main window at the next start only.
  EXPECT_EQ(Find<QLabel>("Label2")->text(), "Arabic(CP1256)");
  EXPECT_EQ(Find<QPlainTextEdit>("Text2")->layoutDirection(), Qt::RightToLeft);
  EXPECT_TRUE(messages().empty());
}

TEST_F(DialogTest, WhatTheUserTypesIsSavedAsTyped) {
  WriteSettings();
  Start();
  const Fields typed = {{"T_Name", "  Leila  "}, {"T_Mail", "leila@example.org"},
                        {"T_Lang", "فارسی"},     {"T_TeamMail", ""},
                        {"T_Mime", "1.0"},       {"T_Content", "text/plain"},
                        {"T_Encoding", "8bit"},  {"T_Charset", "UTF-8"}};
  Configure(Close::kSave, [&typed](QWidget* dialog) {
    for (const auto& [name, text] : typed)
      dialog->findChild<QLineEdit*>(name.c_str())->setText(QString::fromStdString(text));
    dialog->findChild<QCheckBox*>("C_RTL")->setChecked(false);
  });
  EXPECT_EQ(SettingsBytes(), SettingsFile(typed, "False"));
  EXPECT_EQ(form().settings().CfgName, "  Leila  ");
  EXPECT_EQ(form().settings().CfgRightToLeft, "False");
  // A second look shows what was saved, but for the spaces that end a line,
  // which reading the file drops.
  Fields reread = typed;
  reread["T_Name"] = "  Leila";
  const DialogSeen again = Configure(Close::kCancel);
  EXPECT_EQ(again.fields, reread);
  EXPECT_FALSE(again.right_to_left);
}

// A value shows whole whatever charset it was written in, and Save writes it
// back with its own bytes unless the translator changed it; a changed value
// goes in the charset it came in, or as UTF-8 where that charset cannot hold it.
struct ValueBytesCase {
  const char* name;
  std::string charset_line;  // the file's Charset line, or ""
  std::string file_bytes;    // the Name value in the file
  std::string shown;         // what T_Name shows, as UTF-8
  std::string typed;         // what the translator types over it; "" leaves it
  std::string saved;         // the Name value Save writes
};

// Names the case in test output.
void PrintTo(const ValueBytesCase& c, std::ostream* os) { *os << c.name; }

const std::string kAhmadCp1256 = "\xC3\xCD\xE3\xCF";                       // أحمد
const std::string kAhmadSalemCp1256 = kAhmadCp1256 + " \xD3\xC7\xE1\xE3";  // أحمد سالم
const std::string kArabicCp1256 = "\xC7\xE1\xDA\xD1\xC8\xED\xC9";          // العربية

class ValueBytesTest : public DialogTest, public ::testing::WithParamInterface<ValueBytesCase> {};

TEST_P(ValueBytesTest, KeepsTheBytesOfWhatWasNotChanged) {
  const ValueBytesCase& c = GetParam();
  Fields file = DefaultFields();
  file["T_Name"] = c.file_bytes;
  file["T_Lang"] = kArabicCp1256;
  std::string bytes = SettingsFile(file, "True");
  bytes.replace(bytes.find("Charset=CP1256\r\n"), 16, c.charset_line);
  file["T_Charset"] =
      c.charset_line.empty() ? "" : c.charset_line.substr(8, c.charset_line.size() - 10);
  WriteSettingsBytes(bytes);
  Start();

  const DialogSeen seen = Configure(Close::kSave, [&c](QWidget* dialog) {
    if (!c.typed.empty())
      dialog->findChild<QLineEdit*>("T_Name")->setText(QString::fromStdString(c.typed));
  });
  EXPECT_EQ(seen.fields.at("T_Name"), c.shown);
  Fields saved = file;
  saved["T_Name"] = c.saved;
  EXPECT_EQ(SettingsBytes(), SettingsFile(saved, "true"));
  EXPECT_EQ(form().settings().CfgName, c.saved);
  EXPECT_EQ(form().settings().CfgLanguage, kArabicCp1256);
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, ValueBytesTest,
    ::testing::Values(
        ValueBytesCase{"Utf8", "Charset=CP1256\r\n", "أحمد", "أحمد", "", "أحمد"},
        ValueBytesCase{"CodePage", "Charset=CP1256\r\n", kAhmadCp1256, "أحمد", "", kAhmadCp1256},
        ValueBytesCase{"CodePageWithoutACharsetLine", "", kAhmadCp1256, "أحمد", "", kAhmadCp1256},
        ValueBytesCase{"CodePageWithAnUnknownCharset", "Charset=no-such\r\n", kAhmadCp1256, "أحمد",
                       "", kAhmadCp1256},
        ValueBytesCase{"TheFilesOwnCharset", "Charset=KOI8-R\r\n", "\xE9\xD7\xC1\xCE", "Иван", "",
                       "\xE9\xD7\xC1\xCE"},
        // Valid nowhere but in CP1256, which shows every byte.
        ValueBytesCase{"NotUtf8ThoughNamedSo", "Charset=UTF-8\r\n", "\xFF\xFE\x81", "ے\u200Fپ", "",
                       "\xFF\xFE\x81"},
        ValueBytesCase{"ChangedInTheCodePage", "Charset=CP1256\r\n", kAhmadCp1256, "أحمد",
                       "أحمد سالم", kAhmadSalemCp1256},
        ValueBytesCase{"ChangedBeyondTheCodePage", "Charset=CP1256\r\n", kAhmadCp1256, "أحمد",
                       "أحمد 中文", "أحمد 中文"},
        ValueBytesCase{"ChangedInUtf8", "Charset=CP1256\r\n", "أحمد", "أحمد", "أحمد سالم",
                       "أحمد سالم"},
        // Control characters that a line of the file may hold, a lone CR
        // among them, stay as they are until the translator edits the field.
        ValueBytesCase{"ALoneCarriageReturn", "Charset=CP1256\r\n", "a\rb", "a\rb", "", "a\rb"},
        ValueBytesCase{"ATabAndOtherControls", "Charset=CP1256\r\n", "a\tb\x01\x7F", "a\tb\x01\x7F",
                       "", "a\tb\x01\x7F"},
        ValueBytesCase{"ACodePageCarriageReturn", "Charset=CP1256\r\n", kAhmadCp1256 + "\r",
                       "أحمد\r", "", kAhmadCp1256 + "\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// A line break pasted into a field becomes a space: the file keeps its ten
// lines, and nothing pasted can add a key of its own.
TEST_F(DialogTest, PastedLineBreaksBecomeSpaces) {
  WriteSettings();
  Start();
  Fields shown;
  Configure(Close::kSave, [&shown](QWidget* dialog) {
    for (const char* name : kFieldNames) {
      auto* field = dialog->findChild<QLineEdit*>(name);
      field->clear();
      QApplication::clipboard()->setText("a\r\nCharset=KOI8-R\nb\rc");
      field->paste();
      shown[name] = field->text().toStdString();
    }
  });
  Fields expected;
  for (const char* name : kFieldNames) expected[name] = "a Charset=KOI8-R b c";
  expected["T_Mime"] = expected["T_Content"] = expected["T_Encoding"] = expected["T_Charset"] =
      "a Charset";  // the ten characters taken, CR LF as one space
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(SettingsBytes(), SettingsFile(expected, "true"));
}

TEST_F(DialogTest, AMissingKeyShowsEmptyAndIsSavedEmpty) {
  WriteSettingsBytes("Name=Tester\r\nLanguage=Arabic\r\n");
  Start();
  const DialogSeen seen = Configure(Close::kSave);
  const Fields expected = {{"T_Name", "Tester"}, {"T_Mail", ""},   {"T_Lang", "Arabic"},
                           {"T_TeamMail", ""},   {"T_Mime", ""},   {"T_Content", ""},
                           {"T_Encoding", ""},   {"T_Charset", ""}};
  EXPECT_EQ(seen.fields, expected);
  EXPECT_FALSE(seen.right_to_left);
  EXPECT_EQ(SettingsBytes(), SettingsFile(expected, "False"));
}

// Only a value that reads "TRUE" in upper case ticks the box; Save writes
// "true" or "False" whatever the file said.
struct RightToLeftCase {
  const char* name;
  const char* line;  // the file's Right To Left line, or none
  bool checked;
};

// Names the case in test output.
void PrintTo(const RightToLeftCase& c, std::ostream* os) { *os << c.name; }

class RightToLeftValueTest : public DialogTest,
                             public ::testing::WithParamInterface<RightToLeftCase> {};

TEST_P(RightToLeftValueTest, TicksTheBoxAndIsSavedInItsOwnSpelling) {
  std::string file = "Name=Tester\r\n";
  if (*GetParam().line) file += std::string(GetParam().line) + "\r\n";
  WriteSettingsBytes(file);
  Start();
  const DialogSeen seen = Configure(Close::kSave);
  EXPECT_EQ(seen.right_to_left, GetParam().checked);
  const std::string saved = SettingsBytes();
  EXPECT_EQ(saved.substr(saved.rfind("Right To Left=")),
            GetParam().checked ? "Right To Left=true\r\n" : "Right To Left=False\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, RightToLeftValueTest,
    ::testing::Values(RightToLeftCase{"True", "Right To Left=True", true},
                      RightToLeftCase{"Lower", "Right To Left=true", true},
                      RightToLeftCase{"Upper", "Right To Left=TRUE", true},
                      RightToLeftCase{"MixedCaseKey", "RIGHT TO LEFT=tRuE", true},
                      RightToLeftCase{"TrailingSpaces", "Right To Left=True   ", true},
                      RightToLeftCase{"Yes", "Right To Left=yes", false},
                      RightToLeftCase{"One", "Right To Left=1", false},
                      RightToLeftCase{"False", "Right To Left=False", false},
                      RightToLeftCase{"SpaceAfterEquals", "Right To Left= True", false},
                      RightToLeftCase{"Empty", "Right To Left=", false},
                      RightToLeftCase{"Missing", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The MIME fields take ten characters as typed ("text/plain" just fits), the
// others two hundred.
TEST_F(DialogTest, FieldsLimitWhatCanBeTyped) {
  WriteSettings();
  Start();
  std::map<std::string, std::string> typed;
  const DialogSeen seen = Configure(Close::kCancel, [&typed](QWidget* dialog) {
    for (const char* name : kFieldNames) {
      auto* field = dialog->findChild<QLineEdit*>(name);
      field->clear();
      field->insert(QString(250, QChar('x')));
      typed[name] = field->text().toStdString();
    }
    auto* content = dialog->findChild<QLineEdit*>("T_Content");
    content->clear();
    content->insert("text/plain");
    typed["text/plain"] = content->text().toStdString();
  });
  const std::map<std::string, int> limits = {
      {"T_Name", 200}, {"T_Mail", 200},   {"T_Lang", 200},    {"T_TeamMail", 200},
      {"T_Mime", 10},  {"T_Content", 10}, {"T_Encoding", 10}, {"T_Charset", 10}};
  EXPECT_EQ(seen.max_lengths, limits);
  for (const auto& [name, limit] : limits)
    EXPECT_EQ(static_cast<int>(typed[name].size()), limit) << name;
  EXPECT_EQ(typed["text/plain"], "text/plain");
}

// The limits are on typing: a longer value in the file shows whole and is
// saved whole, as a charset name such as windows-1256 must be.
TEST_F(DialogTest, ALongerValueFromTheFileIsNotCut) {
  const Fields file_values = {{"T_Name", std::string(230, 'n')},
                              {"T_Mail", "mail@example.org"},
                              {"T_Lang", "Arabic"},
                              {"T_TeamMail", "team@example.org"},
                              {"T_Mime", "1.0"},
                              {"T_Content", "text/plain; format=flowed"},
                              {"T_Encoding", "quoted-printable"},
                              {"T_Charset", "windows-1256"}};
  WriteSettingsBytes(SettingsFile(file_values, "True"));
  Start();
  const DialogSeen seen = Configure(Close::kSave);
  EXPECT_EQ(seen.fields, file_values);
  EXPECT_EQ(SettingsBytes(), SettingsFile(file_values, "true"));
}

// Cancel and the close box discard every change: the file keeps its very bytes
// and the settings in memory keep theirs; the next opening shows the file again.
class DiscardTest : public DialogTest, public ::testing::WithParamInterface<Close> {};

TEST_P(DiscardTest, ChangesNothing) {
  const std::string file =
      "# hand-made\r\nLanguage=Arabic\r\nName = Tester \r\nRight To Left=True\r\n";
  WriteSettingsBytes(file);
  Start();
  const DialogSeen first = Configure(GetParam(), [](QWidget* dialog) {
    for (const char* name : kFieldNames) dialog->findChild<QLineEdit*>(name)->setText("changed");
    dialog->findChild<QCheckBox*>("C_RTL")->setChecked(false);
  });
  EXPECT_EQ(first.fields.at("T_Name"), " Tester");
  EXPECT_EQ(SettingsBytes(), file);
  EXPECT_EQ(form().settings().CfgName, "UnKnown");
  EXPECT_EQ(form().settings().CfgLanguage, "UnKnown");
  EXPECT_EQ(form().settings().CfgRightToLeft, "True");
  EXPECT_TRUE(messages().empty());

  const DialogSeen second = Configure(Close::kCancel);
  EXPECT_EQ(second.fields, first.fields);
  EXPECT_TRUE(second.right_to_left);
}

INSTANTIATE_TEST_SUITE_P(Dialog, DiscardTest, ::testing::Values(Close::kCancel, Close::kCloseBox),
                         [](const auto& info) {
                           return std::string(info.param == Close::kCancel ? "Cancel" : "CloseBox");
                         });

TEST_F(DialogTest, ASaveThatCannotWriteSaysSoAndStillCloses) {
  WriteSettings();
  Start();
  const std::string path = dir().File("Trans.cfg");
  const std::string before = SettingsBytes();
  std::filesystem::permissions(path, std::filesystem::perms(0444));
  Configure(Close::kSave, [](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("T_Name")->setText("Someone Else");
  });
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(messages()[0].contains("Trans.cfg")) << messages()[0].toStdString();
  EXPECT_TRUE(messages()[0].contains("read-only")) << messages()[0].toStdString();
  EXPECT_EQ(SettingsBytes(), before);
  EXPECT_EQ(PermissionBits(path), 0444u);
}

// The dialog's window, whether start-up or the menu opens it: titled, modal,
// of fixed design size with only a close box, centred on the screen wherever
// the main window stands, and with the keyboard in the first field of its
// designed tab order.
enum class OpenedBy { kFirstRun, kMenu, kMenuOfAMovedWindow };

void PrintTo(OpenedBy how, std::ostream* os) {
  const char* names[] = {"first run", "menu", "menu of a moved window"};
  *os << names[static_cast<int>(how)];
}

class DialogWindowTest : public DialogTest, public ::testing::WithParamInterface<OpenedBy> {};

TEST_P(DialogWindowTest, IsAFixedModalWindowInTheMiddleOfTheScreen) {
  DialogSeen seen;
  std::vector<std::string> tab_order;
  auto look = [&seen, &tab_order](QWidget* dialog) {
    ReadDialog(dialog, seen);
    tab_order = TabOrder(dialog, "T_Charset");
  };
  if (GetParam() == OpenedBy::kFirstRun) {
    OnNextDialog([&look](QWidget* dialog) {
      look(dialog);
      CloseDialog(dialog, Close::kCancel);
    });
    Start();
  } else {
    WriteSettings();
    Start();
    if (GetParam() == OpenedBy::kMenuOfAMovedWindow) {
      // Restored and put in the top left corner, away from the centre.
      form().showNormal();
      const QRect screen = form().screen()->availableGeometry();
      form().setGeometry(QRect(screen.topLeft(), screen.size() / 2));
      QApplication::processEvents();
      ASSERT_GT((form().frameGeometry().center() - form().screen()->availableGeometry().center())
                    .manhattanLength(),
                100);
    }
    Configure(Close::kCancel, look);
  }
  ASSERT_EQ(seen.times, 1);
  EXPECT_EQ(seen.name, "PConfigForm");
  EXPECT_EQ(seen.title, "Personal information");
  EXPECT_TRUE(seen.modal);
  EXPECT_TRUE(seen.active_modal);
  EXPECT_FALSE(seen.flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(seen.flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(seen.flags & Qt::WindowCloseButtonHint);
  EXPECT_EQ(seen.minimum, seen.maximum) << "not resizable";
  EXPECT_EQ(seen.size, seen.minimum);
  EXPECT_NEAR(PixelsToTwipsX(&form(), seen.size.width()), 5070, 15);
  EXPECT_NEAR(PixelsToTwipsY(&form(), seen.size.height()), 4590, 15);
  const QPoint screen_centre = form().screen()->availableGeometry().center();
  EXPECT_NEAR(seen.centre.x(), screen_centre.x(), 3);
  EXPECT_NEAR(seen.centre.y(), screen_centre.y(), 3);
  EXPECT_EQ(seen.focus, "T_Charset");
  EXPECT_EQ(tab_order, (std::vector<std::string>{"T_Charset", "Command2", "Command1", "T_Encoding",
                                                 "T_Content", "T_Mime", "T_TeamMail", "T_Lang",
                                                 "T_Mail", "T_Name", "C_RTL"}));
}

INSTANTIATE_TEST_SUITE_P(Dialog, DialogWindowTest,
                         ::testing::Values(OpenedBy::kFirstRun, OpenedBy::kMenu,
                                           OpenedBy::kMenuOfAMovedWindow),
                         [](const auto& info) {
                           switch (info.param) {
                             case OpenedBy::kFirstRun:
                               return std::string("AtFirstRun");
                             case OpenedBy::kMenu:
                               return std::string("FromTheMenu");
                             default:
                               return std::string("FromTheMenuOfAMovedWindow");
                           }
                         });

// Every caption as designed, and every control where the design puts it inside
// Frame1: a caption that needs more room than designed widens its control and
// pushes the rest of its row along, but nothing else moves, and the four short
// fields keep their 855 twips.
struct DesignedControl {
  const char* name;
  const char* caption;  // nullptr for a text box
  double left, top, width, height;
};

const DesignedControl kDesignedRows[][4] = {
    {{"Label1", "Name", 360, 360, 855, 255}, {"T_Name", nullptr, 1320, 360, 3135, 285}},
    {{"Label2", "Email", 360, 840, 855, 255}, {"T_Mail", nullptr, 1320, 840, 3135, 285}},
    {{"Label3", "Language", 360, 1320, 855, 255},
     {"T_Lang", nullptr, 1320, 1320, 1575, 285},
     {"C_RTL", "Right to left", 3000, 1320, 1695, 375}},
    {{"Label4", "Team Mail", 360, 1800, 855, 255}, {"T_TeamMail", nullptr, 1320, 1800, 3135, 285}},
    {{"Label5", "MIME-Version", 240, 2280, 1575, 255}, {"T_Mime", nullptr, 1920, 2280, 855, 285}},
    {{"Label7", "Content-Transfer-Encoding", 240, 2760, 2055, 255},
     {"T_Encoding", nullptr, 2400, 2760, 855, 285}},
    {{"Label6", "Content-Type:", 240, 3240, 975, 255},
     {"T_Content", nullptr, 1320, 3240, 855, 285},
     {"Label8", "Charset", 2400, 3240, 975, 255},
     {"T_Charset", nullptr, 3600, 3240, 855, 285}},
    {{"Command1", "Save", 1440, 3720, 855, 495}, {"Command2", "Cancel", 2280, 3720, 855, 495}},
};

TEST_F(DialogTest, ControlsStandWhereDesigned) {
  WriteSettings();
  Start();
  std::vector<std::string> problems;
  Configure(Close::kCancel, [&problems](QWidget* dialog) {
    auto* frame = dialog->findChild<QFrame*>("Frame1");
    ASSERT_NE(frame, nullptr);
    auto x = [frame](int pixels) { return PixelsToTwipsX(frame, pixels); };
    auto y = [frame](int pixels) { return PixelsToTwipsY(frame, pixels); };
    auto off = [](double seen, double designed) { return std::abs(seen - designed) > 15; };
    const QRect f = frame->geometry();
    if (off(x(f.x()), 120) || off(y(f.y()), 0) || off(x(f.width()), 4815) ||
        off(y(f.height()), 4455))
      problems.push_back("Frame1 is not at 120, 0 by 4815 x 4455");
    for (const auto& row : kDesignedRows) {
      double before_right = 0;
      for (const DesignedControl& c : row) {
        if (!c.name) break;
        auto* w = frame->findChild<QWidget*>(c.name);
        if (!w || w->parentWidget() != frame) {
          problems.push_back(std::string(c.name) + " is not in Frame1");
          continue;
        }
        const std::string name = c.name;
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(w)) caption = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) caption = button->text();
        if (c.caption && caption != c.caption)
          problems.push_back(name + " reads \"" + caption.toStdString() + "\"");
        const double left = x(w->x()), top = y(w->y()), width = x(w->width());
        if (off(top, c.top) || off(y(w->height()), c.height))
          problems.push_back(name + " has top " + std::to_string(top) + ", height " +
                             std::to_string(y(w->height())));
        const bool pushed = before_right + 60 > c.left + 15;
        if (pushed ? left + 15 < before_right : off(left, c.left))
          problems.push_back(name + " has left " + std::to_string(left));
        if (c.caption ? width + 15 < c.width : off(width, c.width))
          problems.push_back(name + " has width " + std::to_string(width));
        before_right = left + width;
      }
    }
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

// Every label, check box and button shows its whole caption at the default font.
TEST_F(DialogTest, NoCaptionIsCut) {
  WriteSettings();
  Start();
  std::vector<std::string> clipped;
  Configure(Close::kCancel, [&clipped](QWidget* dialog) { clipped = ClippedCaptions(dialog); });
  EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);
  DialogSeen about;
  OnNextDialog([&about, &clipped](QWidget* dialog) {
    ReadDialog(dialog, about);
    clipped = ClippedCaptions(dialog);
    CloseDialog(dialog, Close::kCancel);
  });
  Trigger("mnu_about");
  ASSERT_EQ(about.name, "frmAbout");
  EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);
}

// About: modal, no title, the version line exactly, and closed by its button
// or its close box, which unloads it; the next About starts from its design.
class AboutTest : public DialogTest, public ::testing::WithParamInterface<Close> {};

TEST_P(AboutTest, ShowsTheVersionAndClosesUnloaded) {
  WriteSettings();
  Start();
  DialogSeen first;
  QPointer<QWidget> first_window;
  OnNextDialog([&](QWidget* dialog) {
    ReadDialog(dialog, first);
    first_window = dialog;
    dialog->resize(dialog->width() + 200, dialog->height() + 100);  // the user widens it
    CloseDialog(dialog, GetParam() == Close::kCloseBox ? Close::kCloseBox : Close::kCancel);
  });
  Trigger("mnu_about");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(first_window.isNull()) << "closing unloads the window";

  ASSERT_EQ(first.times, 1);
  EXPECT_EQ(first.name, "frmAbout");
  EXPECT_TRUE(first.title.trimmed().isEmpty());
  EXPECT_TRUE(first.modal);
  EXPECT_TRUE(first.active_modal);
  EXPECT_EQ(first.label3, "ZE Rev ADE Dudoz  Uviver Ver0.01");
  EXPECT_EQ(first.button, "Close");
  EXPECT_NEAR(PixelsToTwipsX(&form(), first.size.width()), 4680, 15);
  EXPECT_NEAR(PixelsToTwipsY(&form(), first.size.height()), 3195, 15);

  DialogSeen second;
  OnNextDialog([&second](QWidget* dialog) {
    ReadDialog(dialog, second);
    CloseDialog(dialog, Close::kCancel);
  });
  Trigger("mnu_about");
  ASSERT_EQ(second.times, 1);
  EXPECT_EQ(second.size, first.size) << "back in its design size";
  EXPECT_EQ(second.label3, first.label3);
  EXPECT_TRUE(messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Dialog, AboutTest, ::testing::Values(Close::kCancel, Close::kCloseBox),
                         [](const auto& info) {
                           return std::string(info.param == Close::kCancel ? "CloseButton"
                                                                           : "CloseBox");
                         });

// The licence About names is the one the package and the metainfo carry,
// with its whole text beside the sources.
TEST_F(DialogTest, AboutNamesTheProjectsLicence) {
  WriteSettings();
  Start();
  QString notice;
  OnNextDialog([&notice](QWidget* dialog) {
    if (auto* label = dialog->findChild<QLabel*>("Label1")) notice = label->text();
    CloseDialog(dialog, Close::kCancel);
  });
  Trigger("mnu_about");
  EXPECT_TRUE(notice.contains("GNU General Public License, version 3 or later"))
      << notice.toStdString();
  EXPECT_TRUE(notice.contains("ABSOLUTELY NO WARRANTY")) << notice.toStdString();

  const std::string source = TRANSLATE_SOURCE_DIR;
  const std::string copyright = ReadBytes(source + "/data/copyright");
  EXPECT_NE(copyright.find("Files: *\nCopyright: 2026 The Translate developers\nLicense: GPL-3+\n"),
            std::string::npos)
      << copyright;
  EXPECT_NE(ReadBytes(source + "/data/io.github.translate_editor.Translate.metainfo.xml")
                .find("<project_license>GPL-3.0-or-later</project_license>"),
            std::string::npos);
  const std::string licence = ReadBytes(source + "/COPYING");
  EXPECT_NE(
      licence.find("GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"),
      std::string::npos);
  if (std::filesystem::exists("/usr/share/common-licenses/GPL-3")) {
    EXPECT_EQ(licence, ReadBytes("/usr/share/common-licenses/GPL-3"));
  }
}

// About opens over the middle of the main window, wherever that stands, as a
// window of the main window's own (the settings dialog, by contrast, keeps to
// the middle of the screen), with the keyboard on its one button, which Return
// presses.
TEST_F(DialogTest, AboutOpensOverTheMainWindow) {
  WriteSettings();
  Start();
  form().showNormal();
  const QRect screen = form().screen()->availableGeometry();
  form().setGeometry(QRect(screen.topLeft() + QPoint(20, 20), screen.size() / 2));
  QApplication::processEvents();
  DialogSeen seen;
  OnNextDialog([&seen](QWidget* dialog) {
    ReadDialog(dialog, seen);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog, &press);
  });
  Trigger("mnu_about");
  ASSERT_EQ(seen.times, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Return closed it";
  EXPECT_NEAR(seen.centre.x(), form().frameGeometry().center().x(), 3);
  EXPECT_NEAR(seen.centre.y(), form().frameGeometry().center().y(), 3);
  EXPECT_EQ(seen.focus, "Command2");
}

}  // namespace
