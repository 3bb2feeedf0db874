/*
 * Exercises the journal that keeps unsaved translations for recovery after a killed editor. Begin
 * names the catalog, Record appends one encoded step to a file in the state folder, and Find later
 * reads back what a journal dropped without End has left. Clear and End both remove the file, but
 * after Clear the same journal can go on recording. Other tests damage the file or block its
 * writing, to show that whole earlier steps stay readable and that a failed write turns the
 * journal off until the next Begin.
 */
#include "4_session/recovery_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "1_platform/append_log.h"
#include "tests/test_support.h"

namespace {

// Makes a step with a single change whose base, the text before the store, is empty. The plural
// form stays at its default of -1, and context and flag are left unset too.
JournalStep StoreStep(const std::string& msgid, const std::string& translation) {
  JournalChange change;
  change.msgid = msgid;
  change.base = "";
  change.translation = translation;
  return JournalStep{{change}};
}

// Each test gets a state folder of its own.
class RecoveryJournalTest : public ::testing::Test {
 protected:
  // PathFor looks at this variable when it is called, so it must be set before a test asks for a
  // path or records a step.
  void SetUp() override { setenv("XDG_STATE_HOME", state_.path().c_str(), 1); }
  TempDir state_;
  TempDir work_;
};

TEST_F(RecoveryJournalTest, StepsRoundTripWithEveryFieldAndAnyBytes) {
  JournalChange plural;
  plural.has_context = true;
  // The length is given because a plain C string would end at the NUL: 7 bytes for "abbrev.", 1
  // for the NUL and 5 for "month" make 13.
  plural.msgctxt = std::string("abbrev.\0month", 13);
  plural.msgid = "%d file\r\n:7:";  // digits and colons that look like framing
  plural.form = 2;
  plural.base = "old";
  plural.translation = "\xd9\x85\xd9\x84\xd9\x81";
  plural.fuzzy = true;
  JournalChange header;  // the header entry: empty msgid, no context
  header.translation = "Last-Translator: A <a@b>\\n";
  const JournalStep step{{plural, header}};
  const auto decoded = RecoveryJournal::DecodeStep(RecoveryJournal::EncodeStep(step));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->changes.size(), 2u);
  const JournalChange& got = decoded->changes[0];
  EXPECT_TRUE(got.has_context);
  EXPECT_EQ(got.msgctxt, plural.msgctxt);
  EXPECT_EQ(got.msgid, plural.msgid);
  EXPECT_EQ(got.form, 2);
  EXPECT_EQ(got.base, "old");
  EXPECT_EQ(got.translation, plural.translation);
  EXPECT_TRUE(got.fuzzy);
  // The header never set a form, so this also shows that the negative default survives the
  // encoding.
  EXPECT_EQ(decoded->changes[1].form, -1);
  EXPECT_FALSE(decoded->changes[1].has_context);

  // Damage must fail the decoding as a whole: no input at all, a length without its bytes, no
  // length, and a sound step with an extra field behind it. Trailing data is refused, not ignored.
  for (const std::string& damaged : {std::string(), std::string("1:"), std::string("x"),
                                     RecoveryJournal::EncodeStep(step) + "1:x"})
    EXPECT_FALSE(RecoveryJournal::DecodeStep(damaged)) << damaged;
}

TEST_F(RecoveryJournalTest, LivesInTheStateFolderNamedAfterTheCatalog) {
  const std::string catalog = work_.File("gcc-fr.po");
  const std::string path = RecoveryJournal::PathFor(catalog);
  // rfind with position 0 matches only at the start, so this is a prefix test. What follows the
  // dash differs between folders, which keeps two catalogs called gcc-fr.po apart.
  EXPECT_EQ(path.rfind(state_.path().string() + "/translate/gcc-fr.po-", 0), 0u) << path;
  EXPECT_NE(path, RecoveryJournal::PathFor(work_.File("other/gcc-fr.po")));

  // Without the variable the path falls back to .local/state under HOME. SetUp sets the variable
  // again for the next test.
  unsetenv("XDG_STATE_HOME");
  const std::string home = std::getenv("HOME");
  EXPECT_EQ(RecoveryJournal::PathFor(catalog).rfind(home + "/.local/state/translate/", 0), 0u);
}

TEST_F(RecoveryJournalTest, AStepSurvivesWithoutCloseAndTheJournalGoesOnClear) {
  const std::string catalog = work_.File("a.po");
  const JournalIdentity identity{catalog, 42, 7};
  {
    RecoveryJournal journal;
    journal.Begin(identity);
    EXPECT_FALSE(std::filesystem::exists(RecoveryJournal::PathFor(catalog)))
        << "nothing is written before the first step";
    ASSERT_TRUE(journal.Record(StoreStep("Apple", "Pomme")));
    ASSERT_TRUE(journal.Record(StoreStep("Pear", "Poire")));
    // The records are in the file as they are written, before any close:
    // what a killed process leaves, read by another.
    const std::vector<std::string> records = AppendLog::Read(RecoveryJournal::PathFor(catalog));
    // Two steps give three records: one precedes them in the file, so the steps are at indexes 1
    // and 2.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(RecoveryJournal::DecodeStep(records[2])->changes[0].translation, "Poire");
    EXPECT_EQ(PermissionBits(RecoveryJournal::PathFor(catalog)), 0600u);
    // While its editor runs, the journal is that editor's own.
    EXPECT_FALSE(RecoveryJournal::Find(catalog));
    EXPECT_TRUE(AppendLog::InUse(RecoveryJournal::PathFor(catalog)));

    // Clear drops the steps so far but does not end the journal. The next Record starts a new
    // file, so only "Plum" is found after the block.
    journal.Clear(identity);
    EXPECT_FALSE(std::filesystem::exists(RecoveryJournal::PathFor(catalog)));
    ASSERT_TRUE(journal.Record(StoreStep("Plum", "Prune")));
  }  // dropped without End, as a killed editor leaves its journal
  const auto leftover = RecoveryJournal::Find(catalog);
  ASSERT_TRUE(leftover);
  // Size and hash come back as given to Begin; they tell a later editor which state of the catalog
  // the steps were made on.
  EXPECT_EQ(leftover->identity.size, 42u);
  EXPECT_EQ(leftover->identity.hash, 7u);
  ASSERT_EQ(leftover->steps.size(), 1u);
  EXPECT_EQ(leftover->steps[0].changes[0].translation, "Prune");
  // A journal that begins on the same catalog and ends without a step still removes the file left
  // by the one before.
  RecoveryJournal next;
  next.Begin(identity);
  next.End();
  EXPECT_FALSE(std::filesystem::exists(RecoveryJournal::PathFor(catalog)));
}

TEST_F(RecoveryJournalTest, ATornLastRecordIsLeftOutAndTheRestKept) {
  const std::string catalog = work_.File("a.po");
  {
    // Dropped without End, as a killed editor leaves its journal.
    RecoveryJournal journal;
    journal.Begin({catalog, 1, 1});
    ASSERT_TRUE(journal.Record(StoreStep("Apple", "Pomme")));
    ASSERT_TRUE(journal.Record(StoreStep("Pear", "Poire")));
  }
  const std::string path = RecoveryJournal::PathFor(catalog);
  const std::string whole = ReadBytes(path);
  // Cuts of 1 to 11 bytes all fall within the last record. The step for "Apple" before it is
  // untouched, so one step must remain each time. Every round cuts the full copy again, not the
  // file already shortened.
  for (std::size_t cut = 1; cut < 12; ++cut) {
    WriteBytes(path, whole.substr(0, whole.size() - cut));
    const auto leftover = RecoveryJournal::Find(catalog);
    ASSERT_TRUE(leftover) << cut;
    EXPECT_EQ(leftover->steps.size(), 1u) << cut;
  }
  // A flipped byte in the payload fails its checksum.
  std::string flipped = whole;
  // The third byte from the end belongs to the last record, so again only the first step is left.
  flipped[flipped.size() - 3] ^= 1;
  WriteBytes(path, flipped);
  EXPECT_EQ(RecoveryJournal::Find(catalog)->steps.size(), 1u);
  // A journal of another file of the same name and hash is not this one's.
  EXPECT_FALSE(RecoveryJournal::Find(work_.File("b.po")));
}

TEST_F(RecoveryJournalTest, AJournalThatCannotBeWrittenTurnsItselfOff) {
  // A file where the folder should be; permissions would not stop root.
  WriteBytes(state_.File("translate"), "in the way");
  RecoveryJournal journal;
  journal.Begin({work_.File("a.po"), 1, 1});
  // Begin writes nothing, so the blocked folder shows only now, at the first Record.
  EXPECT_FALSE(journal.Record(StoreStep("Apple", "Pomme")));
  EXPECT_FALSE(journal.Active());
  EXPECT_NE(journal.Failure().find("translate"), std::string::npos) << journal.Failure();
  EXPECT_FALSE(journal.Record(StoreStep("Pear", "Poire")));
  // Begin clears the failure and turns the journal on again although the file is still in the way,
  // since no write has been tried yet.
  journal.Begin({work_.File("a.po"), 1, 1});
  EXPECT_TRUE(journal.Active());
  EXPECT_TRUE(journal.Failure().empty());
}

TEST_F(RecoveryJournalTest, AFileSizeLimitTurnsItOffWithoutAFullRecord) {
  RecoveryJournal journal;
  journal.Begin({work_.File("a.po"), 1, 1});
  ASSERT_TRUE(journal.Record(StoreStep("Apple", "Pomme")));
  {
    FileSizeLimit limit(200);
    // The text alone has 400 bytes against a limit of 200, so this write cannot fit, whatever the
    // records before it take up.
    EXPECT_FALSE(journal.Record(StoreStep("Pear", std::string(400, 'x'))));
  }
  EXPECT_FALSE(journal.Active());
  EXPECT_FALSE(journal.Failure().empty());
}

}  // namespace
