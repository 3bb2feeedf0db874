#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <map>

#include "tests/test_support.h"
#include "tests/ui/dialog_reader.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/ui_harness.h"
#include "ui/twips.h"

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
// of fixed design size with only a close box, and centred on the screen.
class DialogWindowTest : public DialogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DialogWindowTest, IsAFixedModalWindowInTheMiddleOfTheScreen) {
  const bool first_run = GetParam();
  DialogSeen seen;
  if (first_run) {
    OnNextDialog([&seen](QWidget* dialog) {
      ReadDialog(dialog, seen);
      CloseDialog(dialog, Close::kCancel);
    });
    Start();
  } else {
    WriteSettings();
    Start();
    seen = Configure(Close::kCancel);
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
}

INSTANTIATE_TEST_SUITE_P(Dialog, DialogWindowTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "AtFirstRun" : "FromTheMenu");
});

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
  EXPECT_TRUE(first.title.isEmpty());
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

}  // namespace
