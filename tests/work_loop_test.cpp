/*
 * Drives an EditingSession on temporary PO files and reads the results through its WorkLoop: fuzzy
 * flags, state counts, notes, entry lists and validation problems. The small tests work on a fixed
 * two-entry catalog or short literals, where slots count from 0 and the header entry has none. An
 * edit takes Show to pick the entry and then Store to write it, since Store is given no slot. The
 * parameterised suite runs real catalogs through a chain of commands and, after each, compares the
 * states the session kept with states read anew from its catalog.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>

#include "3_catalog/pot_mod.h"
#include "4_session/editing_session.h"
#include "4_session/template_update.h"
#include "tests/po_fixtures.h"

namespace {

// Gives two slots: slot 0 is the fuzzy "File %s" with a context and several kinds of comment line,
// slot 1 the untranslated "Edit" with only a reference. Tests depend on this order, on "a.c:1"
// belonging to slot 0, and on slot 2 being the first one past the end.
const char* const kLoop =
    "msgid \"\"\n"
    "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "# translator note\n"
    "#: a.c:1\n"
    "#. extracted note\n"
    "#, fuzzy, c-format\n"
    "#| msgid \"old %s\"\n"
    "msgctxt \"menu\"\n"
    "msgid \"File %s\"\n"
    "msgstr \"\xd0\xa4\xd0\xb0\xd0\xb9\xd0\xbb %s\"\n"
    "\n"
    "#: a.c:2\n"
    "msgid \"Edit\"\n"
    "msgstr \"\"\n";

// Member order matters: `loop` is initialised from `session`, and `dir` comes first so that the
// folder outlives the session that has a file open in it. The pointer is taken before Open runs,
// so the tests also rely on the session keeping the same WorkLoop object across Open.
struct Fixture {
  TempDir dir;
  EditingSession session;
  const WorkLoop* loop = &session.work();
  explicit Fixture(const std::string& text) {
    WriteBytes(dir.File("in.po"), text);
    session.Open(dir.File("in.po"));
  }
};

TEST(WorkLoopTest, StoringAChangedTranslationClearsTheFuzzyFlag) {
  Fixture f(kLoop);
  EXPECT_TRUE(f.loop->IsFuzzy(0));
  f.session.Show(0);
  // Stored unchanged: the translator has not dealt with it yet.
  EXPECT_EQ(f.session.Store(QString::fromUtf8("\xd0\xa4\xd0\xb0\xd0\xb9\xd0\xbb %s")).result,
            StoreResult::kStored);
  // Storing alone does not clear the flag; the text has to differ from what the entry held.
  EXPECT_TRUE(f.loop->IsFuzzy(0));
  EXPECT_EQ(f.session.Store(QStringLiteral("Datei %s")).result, StoreResult::kStored);
  EXPECT_FALSE(f.loop->IsFuzzy(0));
  // Wrapping the expected name in std::string makes this a comparison of characters and not of
  // pointers.
  EXPECT_EQ(StateName(f.loop->States().At(0)), std::string("translated"));
  // The flag can be set again, and the save writes it back.
  f.session.SetFuzzy(0, true);
  EXPECT_EQ(f.loop->Counts().fuzzy, 1);
  f.session.Save();
  const std::string saved = ReadBytes(f.dir.File("in.po"));
  // The flag has to return to its old place, ahead of c-format on the same line, and c-format must
  // have survived the clearing.
  EXPECT_NE(saved.find("#, fuzzy, c-format\n"), std::string::npos);
  EXPECT_NE(saved.find("msgstr \"Datei %s\""), std::string::npos);

  f.session.Show(1);
  EXPECT_EQ(f.session.Store(QStringLiteral("Bearbeiten")).result, StoreResult::kStored);
  // Slot 1 moves from untranslated to translated. The translated count is 1 and not 2 because slot
  // 0 was flagged fuzzy again above.
  EXPECT_EQ(f.loop->Counts().untranslated, 0);
  EXPECT_EQ(f.loop->Counts().translated, 1);
}

TEST(WorkLoopTest, StoringAChangedPluralFormClearsTheFuzzyFlag) {
  Fixture f(
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n\n"
      "#: a.c:1\n#, fuzzy\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
      "msgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n");
  // The flag belongs to the entry, not to one form: changing msgstr[0] alone clears it though
  // msgstr[1] stays as it was.
  ASSERT_TRUE(f.loop->IsFuzzy(0));
  f.session.Show(0);
  EXPECT_EQ(f.session.Store(QStringLiteral("%d Datei")).result, StoreResult::kStored);
  EXPECT_TRUE(f.loop->IsFuzzy(0));  // unchanged: still to be dealt with
  EXPECT_EQ(f.session.Store(QStringLiteral("%d Akte")).result, StoreResult::kStored);
  EXPECT_FALSE(f.loop->IsFuzzy(0));
  f.session.Save();
  const std::string saved = ReadBytes(f.dir.File("in.po"));
  // The word occurs in this catalog only as the flag, so finding it nowhere shows that the flag
  // line lost it.
  EXPECT_EQ(saved.find("fuzzy"), std::string::npos) << saved;
  EXPECT_NE(saved.find("msgstr[0] \"%d Akte\""), std::string::npos) << saved;
}

TEST(WorkLoopTest, TurningAFlagIsUnsavedWork) {
  Fixture f(kLoop);
  EXPECT_FALSE(f.session.HasUnsavedTranslations());
  f.session.SetFuzzy(1, false);  // already clear: nothing changes
  EXPECT_FALSE(f.session.HasUnsavedTranslations());
  f.session.SetFuzzy(1, true);
  EXPECT_TRUE(f.session.HasUnsavedTranslations());
  // With two entries the valid slots are 0 and 1. Setting a flag outside them throws, while
  // CanSetFuzzy answers false, so a caller can ask first.
  EXPECT_THROW(f.session.SetFuzzy(2, true), std::invalid_argument);
  EXPECT_FALSE(f.loop->CanSetFuzzy(-1));
}

TEST(WorkLoopTest, GivesContextAndEveryCommentLine) {
  Fixture f(kLoop);
  EXPECT_EQ(f.loop->NotesOf(0).context, "menu");
  // The "#: a.c:1" reference is not among the comments; the other lines come in file order with
  // their markers kept.
  EXPECT_EQ(f.loop->NotesOf(0).comments,
            QStringList({"# translator note", "#. extracted note", "#, fuzzy, c-format",
                         "#| msgid \"old %s\""}));
  EXPECT_TRUE(f.loop->NotesOf(1).context.isEmpty());
  EXPECT_TRUE(f.loop->NotesOf(1).comments.isEmpty());
  // Slot 7 does not exist; reading its notes gives empty ones, where SetFuzzy would throw.
  EXPECT_TRUE(f.loop->NotesOf(7).comments.isEmpty());
}

TEST(WorkLoopTest, ListsEveryEntryButTheHeaderAndTheObsoleteOnes) {
  struct Case {
    const char* name;
    std::string text;
    int listed, obsolete;
  };
  // An empty msgid makes this the header entry, which is why it adds nothing to the expected
  // numbers.
  const std::string head = "msgid \"\"\nmsgstr \"\"\n\n";
  const std::vector<Case> cases = {
      {"all listed", ManyEntries(3), 3, 0},
      {"no reference line",
       head + "#: a:1\nmsgid \"a\"\nmsgstr \"\"\n\n#. none\nmsgid \"b\"\nmsgstr \"\"\n\n"
              "#: a:3\nmsgid \"c\"\nmsgstr \"\"\n",
       3, 0},
      {"obsolete tail",
       head + "#: a:1\nmsgid \"a\"\nmsgstr \"\"\n\n#~ msgid \"b\"\n#~ msgstr \"\"\n", 1, 1},
      {"a bare msgstr keyword",
       head + "#: a:1\nmsgid \"a\"\nmsgstr \"\"\n\n#: a:2\nmsgid \"b\"\nmsgstr\n\n"
              "#: a:3\nmsgid \"c\"\nmsgstr \"\"\n",
       3, 0},
      {"many entries", ManyEntries(2005), 2005, 0},
  };
  for (const Case& k : cases) {
    Fixture f(k.text);
    EXPECT_EQ(f.session.EntryCount(), k.listed) << k.name;
    EXPECT_EQ(f.session.ObsoleteCount(), k.obsolete) << k.name;
    // States must have one element per listed entry and none for obsolete ones: "obsolete tail"
    // expects 1 listed, 1 obsolete and 1 state.
    EXPECT_EQ(f.loop->States().size(), k.listed) << k.name;
  }
}

TEST(WorkLoopTest, ValidatesWhatSaveWouldWrite) {
  Fixture f(kLoop);
  // The fuzzy entry's %s is checked too; once stored as %d it is wrong.
  for (const ValidationProblem& p : f.loop->Validate()) EXPECT_EQ(p.slot, -1) << p.message;
  // The source has %s and the stored text %d. Nothing is saved, so Validate can find the mismatch
  // only by looking at the edited catalog and not at the file.
  f.session.Show(0);
  f.session.Store(QStringLiteral("Datei %d"));
  // Other problems may be reported as well, so one match on slot, reference and message is enough,
  // whatever its position.
  bool found = false;
  for (const ValidationProblem& p : f.loop->Validate())
    found |= p.slot == 0 && p.reference == "a.c:1" &&
             p.message.find("format specifications") != std::string::npos;
  EXPECT_TRUE(found);
  // The file on disk is not touched by validating.
  EXPECT_EQ(ReadBytes(f.dir.File("in.po")), kLoop);
}

// The states the working loop gives against those read afresh from the
// catalog in force, slot by slot: a change that skipped the loop shows here.
void ExpectStatesAsRead(const EditingSession& session, const std::string& after) {
  SCOPED_TRACE(after);
  const EntryStates fresh(session.catalog());
  const EntryStates& kept = session.work().States();
  // Both sides are indexed by the same slot below, so a difference in size has to end the helper
  // here. ASSERT leaves only this function; the calling test goes on.
  ASSERT_EQ(kept.size(), fresh.size());
  int differ = 0;
  // `differ` rises only on a mismatch, and only the first three are printed: ten wrong entries
  // give three messages and a final count of 10.
  for (std::int32_t slot = 0; slot < fresh.size(); ++slot)
    if (kept.At(slot) != fresh.At(slot) && differ++ < 3)
      ADD_FAILURE() << "entry " << slot << " is " << StateName(kept.At(slot)) << ", read as "
                    << StateName(fresh.At(slot));
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(session.work().Counts().fuzzy, fresh.Counts().fuzzy);
  EXPECT_EQ(session.work().Counts().untranslated, fresh.Counts().untranslated);
  EXPECT_EQ(session.work().Counts().translated, fresh.Counts().translated);
}

// Returns the lowest matching slot whose FormCount is 0, or -1 when there is none, which the
// caller must rule out before using it as a slot.
std::int32_t FirstIn(const EditingSession& session, EntryState state) {
  for (std::int32_t slot = 0; slot < session.work().States().size(); ++slot)
    if (session.work().States().At(slot) == state && session.FormCount(slot) == 0) return slot;
  return -1;
}

// Every command that changes the catalog keeps the states right by itself,
// through the session alone: nothing is left for a caller to remember after
// a store, an undo, a Replace All, a template's merge, a reopening or a
// recovery.
class StatesFollowTheSession : public ::testing::TestWithParam<std::string> {};

TEST_P(StatesFollowTheSession, AfterEveryCommand) {
  TempDir dir;
  const std::string path = dir.File("catalog.po");
  std::filesystem::copy_file(std::string(TRANSLATE_REAL_CATALOGS) + "/" + GetParam(), path);
  // copy_file carries the source's permissions over, so a read-only catalog would give a read-only
  // copy.
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EditingSession session;
  session.Open(path);
  ExpectStatesAsRead(session, "Open");
  // The baseline for the later checks that undoing and reopening lead back to the catalog as first
  // read.
  const StateCounts as_read = session.work().Counts();

  // Slots are picked once, before any edit. `translated` still fits in the recovery part because
  // this test never calls Save, so the file at `path` lists the same entries.
  const std::int32_t fuzzy = FirstIn(session, EntryState::kFuzzy);
  const std::int32_t untranslated = FirstIn(session, EntryState::kUntranslated);
  const std::int32_t translated = FirstIn(session, EntryState::kTranslated);
  ASSERT_GE(translated, 0);
  // A catalog may have no entry in this state, in which case the step is skipped; only a
  // translated entry is required.
  if (fuzzy >= 0) {
    session.Show(fuzzy);
    ASSERT_TRUE(session.Store(QStringLiteral("revu")).changed);
    EXPECT_EQ(session.work().States().At(fuzzy), EntryState::kTranslated);
    ExpectStatesAsRead(session, "a store that clears the flag");
    session.Undo();
    EXPECT_EQ(session.work().States().At(fuzzy), EntryState::kFuzzy);
    ExpectStatesAsRead(session, "its undo");
    session.Redo();
    ExpectStatesAsRead(session, "its redo");
    // Takes back the redone store, so the next block starts from the catalog as read.
    session.Undo();
  }
  if (untranslated >= 0) {
    session.Show(untranslated);
    session.Store(QStringLiteral("traduit"));
    ExpectStatesAsRead(session, "a store into an untranslated entry");
    session.SetFuzzy(untranslated, true);
    ExpectStatesAsRead(session, "a flag set");
    // Two commands were given, so two undos are needed: the first takes back the flag, the second
    // the store.
    session.Undo();
    session.Undo();
    ExpectStatesAsRead(session, "both undone");
  }
  // The pattern takes in the whole of a non-empty translation and the replacement is empty, so
  // translated entries end up untranslated. A plan with no entries would make the checks below
  // prove nothing.
  const ReplacePlan plan =
      PlanReplaceAll(session.catalog(), session.codec(),
                     TextPattern(QStringLiteral(".+"), MatchOptions{false, false, true}), "");
  ASSERT_GT(plan.entries, 0);
  session.ReplaceAll(plan);
  EXPECT_EQ(session.work().States().At(translated), EntryState::kUntranslated);
  ExpectStatesAsRead(session, "Replace All");
  // A single undo has to take back the whole replacement, however many entries it touched.
  session.Undo();
  ExpectStatesAsRead(session, "its undo");
  EXPECT_EQ(session.work().Counts().translated, as_read.translated);
  // Every edit so far has been undone, so the session must count as unchanged even though commands
  // were run.
  EXPECT_FALSE(session.HasUnsavedTranslations());

  // A template of an older release: changed sources come back fuzzy.
  const std::string pot = dir.File("older.pot");
  QProcess make;
  make.start(QString::fromStdString(TRANSLATE_ORACLE_PYTHON),
             {QString::fromStdString(std::string(TRANSLATE_SOURCE_DIR) +
                                     "/tests/oracle/older_template.py"),
              QString::fromStdString(path), QString::fromStdString(pot), "30", "40"});
  // The script writes the template from the catalog on disk. Its exit code is checked before the
  // merge, so that a failed script shows its own error output here.
  ASSERT_TRUE(make.waitForFinished(120000));
  ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
  const UpdateCounts counts = UpdateFromTemplate(session, pot);
  ASSERT_GT(counts.fuzzy + counts.added, 0);
  ExpectStatesAsRead(session, "Update from Template");
  // Guards against a merge that left the counts alone, after which matching states would say
  // little.
  EXPECT_NE(session.work().Counts().fuzzy + session.work().Counts().untranslated,
            as_read.fuzzy + as_read.untranslated);

  // Opening the file again (reverting to it) reads it anew.
  session.Open(path);
  ExpectStatesAsRead(session, "reopening");
  EXPECT_EQ(session.work().Counts().translated, as_read.translated);
  EXPECT_EQ(session.work().Counts().fuzzy, as_read.fuzzy);

  // A store left in the journal by an editor that stopped, then recovered.
  {
    // The inner scope destroys this session without a Save or a discard, so its one store is still
    // in the journal when the next session opens the same path. That single store is why exactly 1
    // is restored.
    EditingSession stopped;
    stopped.Open(path);
    stopped.Show(translated);
    stopped.Store(QString());
  }
  EditingSession again;
  again.Open(path);
  ASSERT_TRUE(again.Leftover());
  ASSERT_EQ(again.RestoreLeftover().restored, 1);
  EXPECT_EQ(again.work().States().At(translated), EntryState::kUntranslated);
  ExpectStatesAsRead(again, "recovery");
  again.DiscardLeftover();
}

INSTANTIATE_TEST_SUITE_P(Catalogs, StatesFollowTheSession,
                         ::testing::Values("gimp-ar.po", "inkscape-fr.po", "postgres-ru.po"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "gimp-ar.po" is cut at the dot and becomes "gimp_ar".
                           std::string name = info.param.substr(0, info.param.find('.'));
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
