// Undo, redo and recovery of the steps of an editing session, without a
// window.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QTimeZone>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "3_catalog/header_charset.h"
#include "3_catalog/pot_mod.h"
#include "4_session/editing_session.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// The translator settings given to UpdateHeader; fields not set here keep their defaults.
HeaderSettings Ann() {
  HeaderSettings settings;
  settings.name = QStringLiteral("Ann");
  settings.charset = QStringLiteral("UTF-8");
  return settings;
}
// A fixed time, 3600 seconds ahead of UTC, so that the updated header does not depend on the clock
// or time zone of the machine.
const QDateTime kNow(QDate(2026, 12, 25), QTime(23, 40), QTimeZone(3600));

// The header has no slot. Slot 0 is "Open", slot 1 the fuzzy "Close", slot 2 the plural "file"
// with forms 0 and 1, and slot 3 the untranslated "Open" of the menu. Slots 0 and 3 share a msgid
// and differ only in context, so a change applied by msgid alone would reach the wrong entry.
const std::string kCatalog =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=2; plural=(n > 1);\\n\"\n"
    "\n"
    "#: a.c:1\n"
    "msgid \"Open\"\n"
    "msgstr \"Ouvrir\"\n"
    "\n"
    "#: b.c:2\n"
    "#, fuzzy\n"
    "msgid \"Close\"\n"
    "msgstr \"Fermez\"\n"
    "\n"
    "#: c.c:3\n"
    "msgid \"file\"\n"
    "msgid_plural \"files\"\n"
    "msgstr[0] \"fichier\"\n"
    "msgstr[1] \"fichiers\"\n"
    "\n"
    "#: d.c:4\n"
    "msgctxt \"menu\"\n"
    "msgid \"Open\"\n"
    "msgstr \"\"\n";

// Each test has a state folder of its own, so that journals never meet.
class SessionStepsTest : public ::testing::Test {
 protected:
  // The state folder is set before Open, because Open looks there for a leftover journal.
  void SetUp() override {
    setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
    path_ = dir_.File("fr.po");
    WriteBytes(path_, kCatalog);
    session_.Open(path_);
  }
  // Stores a text as the user would: the entry is shown first, since Store takes no slot and works
  // on the one shown. A form of -1 means an entry without plural forms. The ASSERT leaves only
  // this helper when it fails; the calling test runs on.
  void StoreIn(int slot, const char* text, int form = -1) {
    if (form < 0)
      session_.Show(slot);
    else
      session_.ShowForm(slot, form);
    ASSERT_EQ(session_.Store(QString::fromUtf8(text)).result, StoreResult::kStored);
  }
  bool JournalThere() const { return fs::exists(RecoveryJournal::PathFor(path_)); }
  // Ends the editor as a kill does: no question, the journal left, and its
  // lock let go, so that the next editor finds it.
  void Kill() { session_ = EditingSession("CP1256"); }

  // Both folders stand above session_, so they are destroyed after it and still exist while it
  // shuts down.
  TempDir state_;
  TempDir dir_;
  std::string path_;
  EditingSession session_{"CP1256"};
  // Members are built in the order of their declaration, so this must stay below session_, on
  // which it calls.
  const WorkLoop& work_ = session_.work();
};

TEST_F(SessionStepsTest, UndoPutsBackTextFlagAndFormAndRedoMakesThemAgain) {
  StoreIn(0, "Ouvre");
  StoreIn(1, "Fermer");  // the store takes the fuzzy flag with it
  StoreIn(2, "des fichiers", 1);
  ASSERT_FALSE(work_.IsFuzzy(1));
  ASSERT_TRUE(session_.HasUnsavedTranslations());

  // Undo returns the step it took back, whose entries name the slot and form to show. Steps come
  // off last first, so this is the plural form of slot 2.
  const CatalogStep* step = session_.Undo();
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->entries.front().slot, 2);
  EXPECT_EQ(step->entries.front().form, 1);
  EXPECT_EQ(session_.catalog().Plurals.Form(2, 1), "fichiers");
  step = session_.Undo();
  EXPECT_EQ(session_.catalog().MsgStrs.at(1), "Fermez");
  EXPECT_TRUE(work_.IsFuzzy(1)) << "one undo takes back the store and the flag it cleared";
  EXPECT_EQ(work_.States().At(1), EntryState::kFuzzy);
  EXPECT_FALSE(session_.ShownSlot()) << "the entry shown must be shown anew";
  session_.Undo();
  EXPECT_EQ(session_.catalog().MsgStrs.at(0), "Ouvrir");
  EXPECT_FALSE(session_.HasUnsavedTranslations()) << "back where the file stands";
  EXPECT_FALSE(session_.CanUndo());
  EXPECT_EQ(session_.Undo(), nullptr);

  // Two of the three steps are made again, first "Ouvre" and then "Fermer"; the plural form stays
  // undone.
  session_.Redo();
  session_.Redo();
  EXPECT_EQ(session_.catalog().MsgStrs.at(1), "Fermer");
  EXPECT_FALSE(work_.IsFuzzy(1));
  EXPECT_TRUE(session_.HasUnsavedTranslations());
}

TEST_F(SessionStepsTest, FuzzyToggleIsAStepAndUndoingToTheSavedStateSavesTheFileAsItWas) {
  session_.SetFuzzy(0, true);
  StoreIn(3, "Ouvrir le menu");
  session_.Undo();
  session_.Undo();
  EXPECT_FALSE(work_.IsFuzzy(0));
  EXPECT_FALSE(session_.HasUnsavedTranslations());
  // A save with all steps undone must give back the file byte for byte, with no trace of the flag
  // or the text.
  session_.Save();
  EXPECT_EQ(ReadBytes(path_), kCatalog);
}

TEST_F(SessionStepsTest, SaveKeepsTheStackAndUndoPastItCountsAsUnsaved) {
  StoreIn(0, "Ouvre");
  session_.Save();
  EXPECT_FALSE(session_.HasUnsavedTranslations());
  EXPECT_FALSE(JournalThere()) << "a successful save removes the journal";
  ASSERT_TRUE(session_.CanUndo());
  // The file now holds "Ouvre" and the catalog "Ouvrir" again. Unsaved is measured against the
  // last save, not against the bottom of the stack, so the undo itself is work to be journaled.
  session_.Undo();
  EXPECT_TRUE(session_.HasUnsavedTranslations());
  EXPECT_TRUE(JournalThere());
  session_.Redo();
  EXPECT_FALSE(session_.HasUnsavedTranslations());
  EXPECT_FALSE(JournalThere()) << "redone back to the file: nothing to recover";
}

TEST_F(SessionStepsTest, AStepOfManyEntriesIsUndoneAtOnce) {
  ReplacePlan plan;
  // Each change is a slot, a form and the new text. The slots cover a translated, a fuzzy and an
  // empty entry; all must come back with one Undo.
  for (int slot : {0, 1, 3}) plan.changes.push_back({slot, -1, "X"});
  session_.ReplaceAll(plan);
  session_.Undo();
  EXPECT_EQ(session_.catalog().MsgStrs.at(0), "Ouvrir");
  EXPECT_EQ(session_.catalog().MsgStrs.at(1), "Fermez");
  EXPECT_EQ(session_.catalog().MsgStrs.at(3), "");
  EXPECT_FALSE(session_.HasUnsavedTranslations());
}

TEST_F(SessionStepsTest, UndoOfUpdateHeaderPutsBackTheHeaderAndTheCharset) {
  // The charset is the placeholder of a fresh template, so UpdateHeader has to settle the charset
  // as well as the header fields.
  const std::string pot = Replaced(kCatalog, "charset=UTF-8", "charset=CHARSET");
  WriteBytes(path_, pot);
  session_.Open(path_);
  // A copy, not a reference: the session's own codec may change with the update, and the old one
  // is needed for comparison.
  const CatalogCodec before = session_.codec();
  const HeaderUpdate update = session_.UpdateHeader(Ann(), kNow);
  ASSERT_TRUE(session_.catalog().HeaderEdit.has_value()) << update.refused;
  ASSERT_TRUE(session_.HasUnsavedTranslations());
  const QString after = session_.codec().Name();
  const CatalogStep* step = session_.Undo();
  ASSERT_NE(step, nullptr);
  EXPECT_FALSE(session_.catalog().HeaderEdit.has_value());
  EXPECT_EQ(session_.codec().Name(), before.Name());
  EXPECT_FALSE(session_.HasUnsavedTranslations());
  session_.Redo();
  EXPECT_TRUE(session_.catalog().HeaderEdit.has_value());
  EXPECT_EQ(session_.codec().Name(), after);
}

TEST_F(SessionStepsTest, OpenAndAdoptClearTheStack) {
  StoreIn(0, "Ouvre");
  // The adopted text equals the file on disk and still counts as unsaved, so the state does not
  // come from comparing the two.
  session_.Adopt(kCatalog);
  EXPECT_FALSE(session_.CanUndo());
  EXPECT_TRUE(session_.HasUnsavedTranslations()) << "an adopted text stays unsaved";
  session_.Open(path_);
  EXPECT_FALSE(session_.CanUndo());
  EXPECT_FALSE(JournalThere()) << "Open of another file removes the journal";
}

// A session that ends without a save, as a killed editor does, leaves its
// journal; the next one offers it back.
TEST_F(SessionStepsTest, ALeftoverJournalRestoresAsStoredUnsavedWork) {
  StoreIn(0, "Ouvre");
  StoreIn(2, "fichiers !", 1);
  StoreIn(3, "Ouvrir le menu");
  StoreIn(1, "Fermer");
  session_.Undo();  // the undo is journaled too
  session_.SetFuzzy(3, true);
  session_.UpdateHeader(Ann(), kNow);
  // The state to be recovered: slots 0, 2 and 3 changed, slot 3 also fuzzy, slot 1 back at
  // "Fermez", and the header updated.
  const std::string expected = PotMod::ComposePo(session_.catalog());
  ASSERT_TRUE(JournalThere());
  Kill();

  EditingSession next("CP1256");
  next.Open(path_);
  // Open only reports the leftover. Nothing is applied before RestoreLeftover, so the session has
  // no unsaved work yet.
  ASSERT_TRUE(next.Leftover().has_value());
  EXPECT_FALSE(next.LeftoverFileChanged());
  EXPECT_FALSE(next.HasUnsavedTranslations());
  const EditingSession::RestoreCounts counts = next.RestoreLeftover();
  EXPECT_EQ(counts.left_out, 0);
  // Slot 1 is counted although its store was undone, and slot 3 once although it was both stored
  // and flagged: slots 0, 1, 2 and 3 make four, the header five.
  EXPECT_EQ(counts.restored, 5);  // four entries (one form) and the header
  EXPECT_TRUE(next.HasUnsavedTranslations());
  EXPECT_EQ(PotMod::ComposePo(next.catalog()), expected);
  next.Undo();
  EXPECT_EQ(PotMod::ComposePo(next.catalog()), kCatalog) << "the restore is one step";
  next.Redo();
  next.Save();
  EXPECT_EQ(ReadBytes(path_), expected);
  EXPECT_FALSE(JournalThere());
}

TEST_F(SessionStepsTest, EntriesChangedOnDiskSinceAreLeftOutAndCounted) {
  StoreIn(0, "Ouvre");
  StoreIn(3, "Ouvrir le menu");
  Kill();
  // The journal took "Ouvrir" as the text before the store of slot 0, but the file now says
  // "Ouvrir…", so that change no longer fits and the newer text on disk wins. Slot 3 is still
  // empty, as the journal expects, and is restored.
  WriteBytes(path_, Replaced(kCatalog, "msgstr \"Ouvrir\"", "msgstr \"Ouvrir…\""));
  EditingSession next("CP1256");
  next.Open(path_);
  ASSERT_TRUE(next.Leftover().has_value());
  EXPECT_TRUE(next.LeftoverFileChanged());
  const EditingSession::RestoreCounts counts = next.RestoreLeftover();
  EXPECT_EQ(counts.restored, 1);
  EXPECT_EQ(counts.left_out, 1);
  EXPECT_EQ(next.catalog().MsgStrs.at(0), "Ouvrir…");
  EXPECT_EQ(next.catalog().MsgStrs.at(3), "Ouvrir le menu");
}

TEST_F(SessionStepsTest, DecliningDeletesTheJournalAndEndingRemovesIt) {
  StoreIn(0, "Ouvre");
  Kill();
  {
    EditingSession next("CP1256");
    next.Open(path_);
    ASSERT_TRUE(next.Leftover().has_value());
    next.DiscardLeftover();
    EXPECT_FALSE(JournalThere());
    EXPECT_FALSE(next.HasUnsavedTranslations());
  }
  // Kill has put a new session in place of the old one, so the catalog must be opened again. The
  // declined journal must not come up a second time.
  session_.Open(path_);
  EXPECT_FALSE(session_.Leftover().has_value());
  StoreIn(0, "Ouvrez");
  ASSERT_TRUE(JournalThere());
  // Ending removes the journal even though "Ouvrez" was never saved: the work is given up on
  // purpose here, unlike in a kill.
  session_.EndJournal();
  EXPECT_FALSE(JournalThere());
}

// Two editors on one catalog: while the first runs, the second is not offered
// its journal, cannot replace or delete it, and says that its own recovery is
// off; once the first is killed, all its work is offered to the next.
TEST_F(SessionStepsTest, ASecondEditorLeavesTheJournalOfTheFirstAlone) {
  StoreIn(0, "Ouvre");
  const std::string journal = RecoveryJournal::PathFor(path_);
  // The first editor's journal as it stands before the second starts, to compare byte for byte
  // afterwards.
  const std::string first = ReadBytes(journal);
  {
    EditingSession second("CP1256");
    second.Open(path_);
    EXPECT_FALSE(second.Leftover().has_value());
    // There is nothing to discard for this session, so the call must not touch the file that
    // belongs to the first.
    second.DiscardLeftover();
    second.Show(1);
    ASSERT_EQ(second.Store("Fermer").result, StoreResult::kStored);
    EXPECT_NE(second.TakeJournalFailure().find("another editor"), std::string::npos);
    // This writes "Fermer" to the shared catalog, which is why the file counts as changed when the
    // next editor opens it.
    second.Save();
    second.EndJournal();
  }
  EXPECT_EQ(ReadBytes(journal), first);
  // The first editor can still add to its journal after the second has come and gone.
  StoreIn(3, "Ouvrir le menu");
  Kill();

  EditingSession next("CP1256");
  next.Open(path_);
  ASSERT_TRUE(next.Leftover().has_value());
  EXPECT_TRUE(next.LeftoverFileChanged());
  const EditingSession::RestoreCounts counts = next.RestoreLeftover();
  // Both journaled changes fit although the file has changed: the second editor touched only slot
  // 1, so slots 0 and 3 still have the texts the journal started from.
  EXPECT_EQ(counts.restored, 2);
  EXPECT_EQ(counts.left_out, 0);
  EXPECT_EQ(next.catalog().MsgStrs.at(0), "Ouvre");
  EXPECT_EQ(next.catalog().MsgStrs.at(1), "Fermer") << "the second editor's save";
  EXPECT_EQ(next.catalog().MsgStrs.at(3), "Ouvrir le menu");
}

// A journal that cannot be written turns recovery off and never blocks a
// store: here a file stands where the journals' folder should be.
TEST_F(SessionStepsTest, AJournalThatCannotBeWrittenTurnsRecoveryOff) {
  // SetUp has already opened the catalog, but the folder is not needed before the first step, so
  // it can still be blocked here.
  WriteBytes(RecoveryJournal::Folder(), "not a folder");
  StoreIn(0, "Ouvre");
  EXPECT_EQ(session_.catalog().MsgStrs.at(0), "Ouvre");
  // Taking the message also clears it, so the user is told once and not at each later store.
  EXPECT_FALSE(session_.TakeJournalFailure().empty());
  EXPECT_TRUE(session_.TakeJournalFailure().empty()) << "said once";
  StoreIn(1, "Fermer");
  // Undo works from the steps in memory and does not need the journal.
  session_.Undo();
  EXPECT_EQ(session_.catalog().MsgStrs.at(1), "Fermez");
}

}  // namespace
