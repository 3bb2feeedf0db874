// Undo and redo of the catalog's steps in the window, and the offer to restore
// what an earlier session stored and never saved.
#include <QAction>
#include <QStatusBar>
#include <QTest>
#include <string>

#include "tests/po_fixtures.h"
#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

const std::string kCatalog = kUtf8Header + kOpenEntry +
                             "\n"
                             "#: src/quit.c:30\n"
                             "#, fuzzy\n"
                             "msgid \"Quit\"\n"
                             "msgstr \"Quittez\"\n"
                             "\n"
                             "#: src/save.c:40\n"
                             "msgid \"Save\"\n"
                             "msgstr \"\"\n";

const QString kUnstored = "This translation was changed but not stored. Store it?";
const QString kRestore = "Translations stored in an earlier session were not saved. Restore them?";

class UndoTest : public UiTest {
 protected:
  void StartAndOpen() {
    WriteSettings();
    Start();
    WriteBytes(path(), kCatalog);
    OpenFile(path());
  }
  std::string path() { return dir().File("fr.po"); }
  QPlainTextEdit* Box() { return Find<QPlainTextEdit>("Text2"); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    Box()->setFocus();
    QTest::keyClick(Box(), key, modifiers);
  }
};

// Copy String as it is plus Save Message overwrote a translation: Undo puts it
// back, the window is no longer modified, Quit asks nothing, and Save writes
// the file byte for byte as it was.
TEST_F(UndoTest, UndoAfterCopyAndStoreGivesTheFileBackByteForByte) {
  StartAndOpen();
  Trigger("mnu_copysame");
  Click("Command2");
  ASSERT_EQ(form().catalog().MsgStrs.at(0), "Open");
  ASSERT_TRUE(form().isWindowModified());
  Trigger("mnu_undo");
  EXPECT_EQ(Text2(), "Ouvrir");
  EXPECT_EQ(CurrentRow(), 0);
  EXPECT_FALSE(form().isWindowModified());
  Trigger("mnu_save");
  EXPECT_EQ(ReadBytes(path()), kCatalog);
  Trigger("mnu_redo");
  EXPECT_EQ(Text2(), "Open");
  EXPECT_TRUE(form().isWindowModified()) << "the save did not clear the stack";
  Trigger("mnu_undo");
  EXPECT_FALSE(form().isWindowModified());
  const std::size_t asked = messages().size();
  EXPECT_TRUE(form().close());
  EXPECT_EQ(messages().size(), asked) << "nothing is unsaved, so Quit asks nothing";
}

// Undo selects the step's entry, after the question about an edit not stored;
// a fuzzy toggle is a step of its own, and a store that cleared the flag puts
// it back when undone.
TEST_F(UndoTest, UndoSelectsTheStepsEntryAfterTheUnstoredQuestion) {
  StartAndOpen();
  ClickRow(1);
  TypeTranslation("Quitter");
  Click("Command2");
  ASSERT_FALSE(Find<QAction>("mnu_fuzzy")->isChecked());
  ClickRow(2);
  Trigger("mnu_fuzzy");
  ASSERT_TRUE(Find<QAction>("mnu_fuzzy")->isChecked());
  TypeTranslation("Enregistrer");
  Answer(MsgAnswer::kNo);  // drop the edit
  Trigger("mnu_undo");
  EXPECT_EQ(messages().back(), kUnstored);
  EXPECT_EQ(CurrentRow(), 2);
  EXPECT_EQ(Text2(), "");
  EXPECT_FALSE(Find<QAction>("mnu_fuzzy")->isChecked());
  Trigger("mnu_undo");
  EXPECT_EQ(CurrentRow(), 1);
  EXPECT_EQ(Text2(), "Quittez");
  EXPECT_TRUE(Find<QAction>("mnu_fuzzy")->isChecked()) << "the store's flag came back";
  EXPECT_FALSE(form().isWindowModified());
  Trigger("mnu_undo");
  EXPECT_EQ(form().statusBar()->currentMessage(), "Nothing to undo");
}

// Ctrl+Z in Text2 undoes the box's typing while it differs from the stored
// translation, the catalog's last step otherwise; Save Message clears the
// box's own history.
TEST_F(UndoTest, CtrlZInTheBoxUndoesTypingFirstThenTheCatalogsSteps) {
  StartAndOpen();
  Box()->moveCursor(QTextCursor::End);
  Key(Qt::Key_S, Qt::NoModifier);
  ASSERT_EQ(Text2(), "Ouvrirs");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text2(), "Ouvrir") << "the box's typing";
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Text2(), "Ouvrirs");
  Click("Command2");
  ASSERT_TRUE(form().isWindowModified());
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text2(), "Ouvrir") << "the store, as the box's history went with it";
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "Ouvrir");
  EXPECT_FALSE(form().isWindowModified());
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "Ouvrirs");
  EXPECT_EQ(Text2(), "Ouvrirs");
}

// A window that went away without its questions, as a killed editor does,
// leaves its journal: the next Open offers it back, Yes restores it unsaved,
// No deletes it.
TEST_F(UndoTest, AnOpenOffersBackWhatWasNeverSaved) {
  for (const MsgAnswer answer : {MsgAnswer::kNo, MsgAnswer::kYes}) {
    SCOPED_TRACE(answer == MsgAnswer::kYes ? "restored" : "declined");
    StartAndOpen();
    ClickRow(2);
    TypeTranslation("Enregistrer");
    Click("Command2");
    ASSERT_TRUE(std::filesystem::exists(RecoveryJournal::PathFor(path())));
    Start();  // the window before it is gone without a word
    Answer(answer);
    OpenFile(path());
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), kRestore);
    if (answer == MsgAnswer::kNo) {
      EXPECT_FALSE(std::filesystem::exists(RecoveryJournal::PathFor(path())));
      EXPECT_EQ(form().catalog().MsgStrs.at(2), "");
      EXPECT_FALSE(form().isWindowModified());
      continue;
    }
    EXPECT_EQ(form().catalog().MsgStrs.at(2), "Enregistrer");
    EXPECT_TRUE(form().isWindowModified());
    EXPECT_TRUE(form().statusBar()->currentMessage().contains("Restored 1 translations"))
        << form().statusBar()->currentMessage().toStdString();
    Trigger("mnu_save");
    EXPECT_EQ(PolibMsgstr(path(), "Save"), "Enregistrer");
    const std::size_t last = kCatalog.rfind("msgstr \"\"");
    EXPECT_EQ(ReadBytes(path()), kCatalog.substr(0, last) + "msgstr \"Enregistrer\"\n");
  }
}

}  // namespace
