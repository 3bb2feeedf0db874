// Edit > Update Header in the window: it writes the settings as they are in
// Trans.cfg when it runs, counts as an unsaved change, asks about a missing
// plural rule, and says in the status bar what it did or why it did nothing.

#include <QMainWindow>
#include <QProcess>
#include <QStatusBar>
#include <string>

#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

// The header has no Plural-Forms although one entry has a plural, which is what brings up the
// question about the rule. The old date, translator and team let the tests tell a replaced field
// from one left alone.
const std::string kCatalog =
    "# Arabic translation.\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: demo 1.0\\n\"\n"
    "\"PO-Revision-Date: 2024-01-01 00:00+0000\\n\"\n"
    "\"Last-Translator: Old <old@example.org>\\n\"\n"
    "\"Language-Team: Old team\\n\"\n"
    "\"MIME-Version: 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n"
    "\n"
    "#: src/main.c:10\n"
    "msgid \"Open\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: src/main.c:11\n"
    "msgid \"one file\"\n"
    "msgid_plural \"%d files\"\n"
    "msgstr[0] \"\"\n"
    "msgstr[1] \"\"\n";

constexpr const char* kQuestion = "The header has no valid Plural-Forms. Add the rule for ar?";

// A header field as polib reads it from the file at `path`.
std::string PolibField(const std::string& path, const std::string& field) {
  // Reading the file with another PO library keeps the check independent of the code under test.
  // Path and field go in as arguments, so they need no quoting inside the script, and the value is
  // written as UTF-8 bytes whatever the locale. A field that is absent comes back as "<missing>".
  QProcess python;
  python.start(QStringLiteral(TRANSLATE_ORACLE_PYTHON),
               {"-c",
                "import polib, sys\n"
                "value = polib.pofile(sys.argv[1]).metadata.get(sys.argv[2], '<missing>')\n"
                "sys.stdout.buffer.write(value.encode('utf-8'))\n",
                QString::fromStdString(path), QString::fromStdString(field)});
  python.waitForFinished(20000);
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return python.readAllStandardOutput().toStdString();
}

class HeaderUiTest : public UiTest {
 protected:
  void StartAndOpen(const std::string& text = kCatalog) {
    // The settings have to be on disk before the window starts; the tests that need other values
    // replace them afterwards with SaveSettings.
    WriteSettings("Arabic", "UTF-8");
    Start();
    WriteBytes(path(), text);
    OpenFile(path());
  }
  // Settings as the translator saved them after start-up: Update Header reads
  // the file when it runs.
  void SaveSettings(const std::string& name, const std::string& email) {
    // Replaces the whole file. Name and address vary, while the language and the team address stay
    // fixed, so Language-Team has a value to write in each test that uses this.
    WriteBytes(dir().File("Trans.cfg"),
               "# Translation configuration File\r\nName=" + name + "\r\nEMail=" + email +
                   "\r\nLanguage=Arabic\r\nTeam Mail=ar@example.org\r\nMime Type=1.0\r\n"
                   "Content Type=text/plain\r\nContent Encoding=8bit\r\nCharset=UTF-8\r\n"
                   "Right To Left=True\r\n");
  }
  std::string path() { return dir().File("ar.po"); }
  QString Status() { return form().statusBar()->currentMessage(); }
};

TEST_F(HeaderUiTest, WritesTheSettingsOnSaveWithTheRuleWhenTheTranslatorAgrees) {
  StartAndOpen();
  SaveSettings("\xd8\xa3\xd8\xad\xd9\x85\xd8\xaf", "ahmad@example.org");  // أحمد
  Answer(MsgAnswer::kYes);
  Trigger("mnu_header");
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back(), kQuestion);
  EXPECT_TRUE(form().isWindowModified());
  // Names just the fields that changed; Project-Id-Version is not among them and is checked below
  // to be as it was.
  EXPECT_EQ(Status(),
            "Header updated: PO-Revision-Date, Last-Translator, Language-Team, Plural-Forms");
  // Nothing reaches the file before Save.
  EXPECT_EQ(ReadBytes(path()), kCatalog);

  Trigger("mnu_save");
  EXPECT_FALSE(form().isWindowModified());
  EXPECT_EQ(PolibField(path(), "Last-Translator"),
            "\xd8\xa3\xd8\xad\xd9\x85\xd8\xaf <ahmad@example.org>");
  EXPECT_EQ(PolibField(path(), "Language-Team"), "Arabic <ar@example.org>");
  // Six forms, tried from the left: 103 gives 103%100 = 3 and so form 3, 11 gives form 4, and 100
  // gives 100%100 = 0 and falls through to form 5.
  EXPECT_EQ(PolibField(path(), "Plural-Forms"),
            "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
            "n%100>=11 ? 4 : 5;");
  // The new date depends on the clock, so the test asks only that the old one is gone.
  EXPECT_NE(PolibField(path(), "PO-Revision-Date"), "2024-01-01 00:00+0000");
  EXPECT_EQ(PolibField(path(), "Project-Id-Version"), "demo 1.0");
  // The entries after the header are as they were.
  const std::string saved = ReadBytes(path());
  // Both texts are cut at the blank line before the first entry, because the header above it has
  // changed in length.
  EXPECT_EQ(saved.substr(saved.find("\n\n#: src/main.c:10")),
            kCatalog.substr(kCatalog.find("\n\n#: src/main.c:10")));
}

TEST_F(HeaderUiTest, NoLeavesThePluralRuleAndUnsetSettingsLeaveTheirFields) {
  StartAndOpen();
  // An empty name and the address "UnKnown" count as not set, so Last-Translator keeps its old
  // value and is missing from the status line.
  SaveSettings("", "UnKnown");
  Answer(MsgAnswer::kNo);
  Trigger("mnu_header");
  EXPECT_EQ(messages().back(), kQuestion);
  EXPECT_EQ(Status(), "Header updated: PO-Revision-Date, Language-Team");
  Trigger("mnu_save");
  EXPECT_EQ(PolibField(path(), "Last-Translator"), "Old <old@example.org>");
  EXPECT_EQ(PolibField(path(), "Plural-Forms"), "<missing>");

  // Once the header holds a valid rule there is nothing to ask.
  Answer(MsgAnswer::kYes);
  Trigger("mnu_header");
  // Counted after the run that added the rule, so that an equal count after the next run proves
  // that the question did not come back.
  const std::size_t asked = messages().size();
  Trigger("mnu_header");
  EXPECT_EQ(messages().size(), asked);
}

TEST_F(HeaderUiTest, UnsavedHeaderIsAskedAboutBeforeItIsDropped) {
  StartAndOpen();
  SaveSettings("Ann", "ann@example.org");
  // No refuses the plural rule alone; the other fields are still updated, which leaves a change to
  // ask about on closing.
  Answer(MsgAnswer::kNo);
  Trigger("mnu_header");
  // Cancel must stop the close itself, so the window is expected to be still visible.
  Answer(MsgAnswer::kCancel);
  form().close();
  EXPECT_EQ(messages().back(), "There are translations that have not been saved. Save them?");
  EXPECT_TRUE(form().isVisible());
}

TEST_F(HeaderUiTest, HeaderThatCannotBeWrittenIsLeftAndTheStatusBarSaysWhy) {
  // The text begins with an ordinary entry and has no empty msgid, so there is no header to
  // update. The command then skips the plural question as well and leaves the window unmodified.
  StartAndOpen("#: src/main.c:10\nmsgid \"Open\"\nmsgstr \"\"\n");
  SaveSettings("Ann", "ann@example.org");
  const std::size_t shown = messages().size();
  Trigger("mnu_header");
  EXPECT_EQ(messages().size(), shown);
  EXPECT_TRUE(Status().startsWith("The header was left as it stands: there is no header entry"))
      << Status().toStdString();
  EXPECT_FALSE(form().isWindowModified());
}

TEST_F(HeaderUiTest, WithoutACatalogNothingIsWritten) {
  // Settings are present, so the absence of a catalog is the reason given in the status bar.
  WriteSettings("Arabic", "UTF-8");
  Start();
  Trigger("mnu_header");
  EXPECT_EQ(Status(), "The header was left as it stands: no catalog has been read");
  EXPECT_FALSE(form().isWindowModified());
}

}  // namespace
