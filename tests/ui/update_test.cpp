#include <QAction>
#include <QDockWidget>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "4_session/recovery_journal.h"
#include "tests/test_support.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/ui_harness.h"

namespace {

const std::string kHeader =
    "msgid \"\"\nmsgstr \"\"\n"
    "\"Project-Id-Version: demo 1.0\\n\"\n"
    "\"Language: fr\\n\"\n"
    "\"MIME-Version: 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n";

const std::string kCatalog = kHeader +
                             "\n#: a.c:1\nmsgid \"Hello\"\nmsgstr \"Bonjour\"\n"
                             "\n#: a.c:2\nmsgid \"Open the file now\"\nmsgstr \"Ouvrir\"\n"
                             "\n#: a.c:3\nmsgid \"Gone\"\nmsgstr \"Parti\"\n"
                             "\n#: a.c:4\nmsgid \"Cut\"\nmsgstr \"Couper\"\n";

const std::string kTemplate =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n#: a.c:1\nmsgid \"Hello\"\nmsgstr \"\"\n"
    "\n#: a.c:2\nmsgid \"Open the file\"\nmsgstr \"\"\n"
    "\n#: a.c:4\nmsgid \"Cut\"\nmsgstr \"\"\n"
    "\n#: b.c:1\nmsgid \"Paste all of it\"\nmsgstr \"\"\n";

class UpdateUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WriteSettings("French", "UTF-8", "False");
    WriteBytes(dir().File("fr.po"), kCatalog);
    WriteBytes(dir().File("t.pot"), kTemplate);
    Start();
    OpenFile(dir().File("fr.po"));
  }
  QString Status() { return form().statusBar()->currentMessage(); }

  // The text of LPrevious with removed pieces in [- -] and added ones in
  // {+ +}, as their formats mark them.
  QString MarkedPrevious() {
    QString marked;
    const QTextDocument* document = Find<QTextEdit>("LPrevious")->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      if (!marked.isEmpty()) marked += '\n';
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        const QString text = it.fragment().text();
        EXPECT_FALSE(format.fontStrikeOut() && format.fontUnderline());
        if (format.fontStrikeOut())
          marked += "[-" + text + "-]";
        else if (format.fontUnderline())
          marked += "{+" + text + "+}";
        else
          marked += text;
      }
    }
    return marked;
  }
};

// Stored but unsaved work goes into the merge without a question, and stays
// unsaved; the file on disk is untouched until Save.
TEST_F(UpdateUiTest, MergesStoredWorkAndLeavesTheFileUntilSave) {
  ClickRow(3);
  TypeTranslation("Couper tout");
  Click("Command2");
  ASSERT_TRUE(form().isWindowModified());
  Choose(dir().File("t.pot"));
  Trigger("mnu_update");

  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
  EXPECT_EQ(Status(), "Updated: 1 new, 1 fuzzy, 1 obsolete");
  EXPECT_TRUE(form().isWindowModified());
  EXPECT_EQ(ReadBytes(dir().File("fr.po")), kCatalog);
  ASSERT_EQ(RowCount(), 4);
  EXPECT_EQ(CurrentRow(), 0);
  EXPECT_EQ(RowText(3), "#: b.c:1");
  EXPECT_EQ(RowData(1, Qt::UserRole + 1).toString(), "fuzzy");

  // Alt+PgDown walks the fuzzy entry, then the new one.
  Trigger("mnu_nextwork");
  EXPECT_EQ(CurrentRow(), 1);
  EXPECT_EQ(MarkedPrevious(), "Source: Open the file[- now-]");
  Trigger("mnu_nextwork");
  EXPECT_EQ(CurrentRow(), 3);
  EXPECT_EQ(Text1(), "Paste all of it");
  EXPECT_EQ(MarkedPrevious(), "");

  // Storing a new translation of the fuzzy entry clears its flag and keeps
  // its previous source, as msgattrib --clear-fuzzy does.
  ClickRow(1);
  TypeTranslation("Ouvrir le fichier");
  Click("Command2");
  EXPECT_EQ(RowData(1, Qt::UserRole + 1).toString(), "translated");
  Trigger("mnu_save");
  const std::string saved = ReadBytes(dir().File("fr.po"));
  EXPECT_NE(saved.find("msgstr \"Couper tout\""), std::string::npos);
  EXPECT_NE(saved.find("#: a.c:2\n#| msgid \"Open the file now\"\nmsgid \"Open the file\"\n"
                       "msgstr \"Ouvrir le fichier\"\n"),
            std::string::npos)
      << saved;
  EXPECT_FALSE(form().isWindowModified());
}

// A merge the journal cannot keep says so beside the update's counts: here a
// file stands where the journals' folder should be.
TEST_F(UpdateUiTest, AMergeTheJournalCannotKeepSaysRecoveryIsOff) {
  TempDir state;
  const std::string old_state = std::getenv("XDG_STATE_HOME");
  setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  WriteBytes(RecoveryJournal::Folder(), "not a folder");
  Choose(dir().File("t.pot"));
  Trigger("mnu_update");
  setenv("XDG_STATE_HOME", old_state.c_str(), 1);
  EXPECT_TRUE(
      Status().startsWith("Updated: 1 new, 1 fuzzy, 1 obsolete; Recovery is off: the "
                          "journal could not be written ("))
      << Status().toStdString();
  EXPECT_TRUE(form().isWindowModified());
}

// Only the question about an edit not stored comes first; Cancel stops
// before the chooser.
TEST_F(UpdateUiTest, AsksAboutAnEditNotStoredFirst) {
  ClickRow(1);
  TypeTranslation("Ouvrir le fichier");
  Answer(MsgAnswer::kCancel);
  Choose(dir().File("t.pot"));
  Trigger("mnu_update");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], "This translation was changed but not stored. Store it?");
  EXPECT_EQ(RowCount(), 4);
  EXPECT_EQ(Text2(), "Ouvrir le fichier");
  EXPECT_FALSE(form().isWindowModified());

  Answer(MsgAnswer::kYes);
  Trigger("mnu_update");
  EXPECT_EQ(Status(), "Updated: 1 new, 1 fuzzy, 1 obsolete");
  EXPECT_NE(form().catalog().PoText.find("msgstr \"Ouvrir le fichier\""), std::string::npos);
}

// A merger that fails says why and leaves the catalog and the window as they
// were; cancelling the chooser does nothing.
TEST_F(UpdateUiTest, AFailedMergeChangesNothing) {
  Choose("");
  Trigger("mnu_update");
  EXPECT_TRUE(messages().empty());

  Choose(dir().File("missing.pot"));
  Trigger("mnu_update");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(messages()[0].startsWith("The catalog could not be updated from the template: "))
      << messages()[0].toStdString();
  EXPECT_TRUE(messages()[0].contains("missing.pot")) << messages()[0].toStdString();
  EXPECT_EQ(form().catalog().PoText, kCatalog);
  EXPECT_FALSE(form().isWindowModified());
  EXPECT_EQ(RowCount(), 4);
}

// The previous source of a fuzzy entry shows word by word, with the panel and
// its text box inside the window, restored and maximized.
TEST_F(UpdateUiTest, ThePanelShowsEachPartThatChanged) {
  WriteBytes(dir().File("prev.po"),
             kHeader +
                 "\n#: a.c:1\n#, fuzzy\n#| msgctxt \"menu\"\n#| msgid \"One open file\"\n"
                 "#| msgid_plural \"%d open files\"\nmsgctxt \"toolbar\"\nmsgid \"One file\"\n"
                 "msgid_plural \"%d files\"\nmsgstr[0] \"Un\"\nmsgstr[1] \"%d\"\n"
                 "\n#: a.c:2\n#, fuzzy\n#| msgid \"the quick brown fox\"\n"
                 "msgid \"a slow red fox\"\nmsgstr \"x\"\n");
  OpenFile(dir().File("prev.po"));
  const QString above = QChar(QChar::LineSeparator);
  EXPECT_EQ(MarkedPrevious(), "Context: [-menu-]" + above +
                                  "{+toolbar+}\n"
                                  "Source: One [-open -]file\n"
                                  "Plural: %d [-open -]files");
  ClickRow(1);
  // Changed throughout: the old text above the new.
  EXPECT_EQ(MarkedPrevious(), QString("Source: [-the quick brown fox-]") +
                                  QChar(QChar::LineSeparator) + "{+a slow red fox+}");
  auto* dock = Find<QDockWidget>("DPrevious");
  EXPECT_EQ(form().dockWidgetArea(dock), Qt::BottomDockWidgetArea);
  for (bool maximized : {true, false}) {
    SCOPED_TRACE(maximized ? "maximized" : "restored");
    if (!maximized) {
      form().showNormal();
      QApplication::processEvents();
    }
    EXPECT_TRUE(ControlsOutOfPlace(&form(), {"Label3", "Label4"}).empty())
        << ::testing::PrintToString(ControlsOutOfPlace(&form(), {"Label3", "Label4"}));
    const QRect panel = Find<QTextEdit>("LPrevious")->geometry().translated(dock->pos());
    EXPECT_TRUE(form().rect().contains(panel));
    EXPECT_GE(dock->y(), form().centralWidget()->geometry().bottom());
  }
}

}  // namespace

namespace {

// Validate Catalog checks the merged text: a format flag the new template
// brings shows a problem the catalog as read did not have.
TEST_F(UpdateUiTest, ValidateCatalogChecksTheMergedText) {
  WriteBytes(dir().File("fmt.po"),
             kHeader + "\n#: a.c:1\nmsgid \"Hello %s\"\nmsgstr \"Bonjour\"\n");
  WriteBytes(dir().File("fmt.pot"),
             "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
             "\n#: a.c:1\n#, c-format\nmsgid \"Hello %s\"\nmsgstr \"\"\n");
  OpenFile(dir().File("fmt.po"));
  // What the checker says of each entry, the header's own messages aside.
  auto entry_problems = [this] {
    Trigger("mnu_validate");
    QStringList found;
    if (auto* problems = form().findChild<QListWidget*>("LProblems"))
      for (int i = 0; i < problems->count(); ++i)
        if (problems->item(i)->text().startsWith("a.c:1")) found << problems->item(i)->text();
    return found;
  };
  EXPECT_TRUE(entry_problems().isEmpty());

  Choose(dir().File("fmt.pot"));
  Trigger("mnu_update");
  EXPECT_EQ(Status(), "Updated: 0 new, 0 fuzzy, 0 obsolete");
  const QStringList after = entry_problems();
  ASSERT_EQ(after.size(), 1) << after.join('\n').toStdString();
  EXPECT_TRUE(after[0].contains("format")) << after[0].toStdString();
  EXPECT_EQ(ReadBytes(dir().File("fmt.po")),
            kHeader + "\n#: a.c:1\nmsgid \"Hello %s\"\nmsgstr \"Bonjour\"\n");
}

}  // namespace
