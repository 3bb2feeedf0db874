/*
 * Merges a newer template into an open catalog through msgmerge, and checks the result from single
 * lines up to real catalogs. RunMsgmerge takes the catalog as text and reports a failed run as a
 * MergeError. UpdateFromTemplate puts the merged text into force in the session, while the file on
 * disk waits for Save. A journal lets a later session restore the merge and the stored work after
 * a kill. The last tests compare with msgmerge and diff directly, and use Python scripts to make
 * templates and judge the results.
 */
#include "4_session/template_update.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "3_catalog/pot_mod.h"
#include "tests/test_support.h"

namespace {

const std::string kHeader =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: demo 1.0\\n\"\n"
    "\"POT-Creation-Date: 2024-01-01 00:00+0000\\n\"\n"
    "\"Language: fr\\n\"\n"
    "\"MIME-Version: 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n";

// Built from kHeader, which must stay above it, as globals of one file are set up in the order
// they are written. The slots are 0 "Hello", 1 "Open the file", 2 "Gone" and 3 "Quit", which has
// no translation and so is the one the tests fill in.
const std::string kCatalog = kHeader +
                             "\n#: a.c:1\nmsgid \"Hello\"\nmsgstr \"Bonjour\"\n"
                             "\n#: a.c:2\nmsgid \"Open the file\"\nmsgstr \"Ouvrir le fichier\"\n"
                             "\n#: a.c:3\nmsgid \"Gone\"\nmsgstr \"Parti\"\n"
                             "\n#: a.c:4\nmsgid \"Quit\"\nmsgstr \"\"\n";

// Gives one change of each kind against kCatalog: "Open a file" is near enough to "Open the file"
// to come back fuzzy, "Gone" is missing and turns obsolete, and "New" is added. "Hello" and "Quit"
// stay as they are.
const std::string kTemplate =
    "msgid \"\"\nmsgstr \"\"\n"
    "\"POT-Creation-Date: 2025-06-01 00:00+0000\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n#: a.c:1\nmsgid \"Hello\"\nmsgstr \"\"\n"
    "\n#: a.c:2\nmsgid \"Open a file\"\nmsgstr \"\"\n"
    "\n#: a.c:4\nmsgid \"Quit\"\nmsgstr \"\"\n"
    "\n#: b.c:1\nmsgid \"New\"\nmsgstr \"\"\n";

// Runs `program` and returns its standard output; fails the test when it fails.
std::string RunTool(const QString& program, const QStringList& args, int* exit_code = nullptr) {
  QProcess process;
  process.start(program, args);
  EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
  // With exit_code the caller judges the status itself, as diff ends with 1 when the files differ.
  // Standard error is then added to the returned text, so that a failure message can show it.
  if (exit_code) {
    *exit_code = process.exitCode();
  } else {
    EXPECT_EQ(process.exitCode(), 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
  }
  return process.readAllStandardOutput().toStdString() +
         (exit_code ? process.readAllStandardError().toStdString() : std::string());
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Points PATH at `folder` alone while it lives.
class PathOnly {
 public:
  // The old value is saved in the initializer, before the body overwrites it.
  explicit PathOnly(const std::string& folder) : old_(qgetenv("PATH")) {
    qputenv("PATH", QByteArray::fromStdString(folder));
  }
  // Runs however the scope is left, by a failed ASSERT or an exception too, so one test cannot
  // spoil PATH for the next.
  ~PathOnly() { qputenv("PATH", old_); }

 private:
  QByteArray old_;
};

void WriteScript(const std::string& path, const std::string& body) {
  WriteBytes(path, "#!/bin/sh\n" + body);
  // Without the execute permission the script could not be started in place of the real program.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(HasUnwrappedValues, LooksAtValueLinesOnly) {
  const std::string long_text(90, 'x');
  struct Case {
    const char* name;
    std::string text;
    // Whether a column is a character, as in UTF-8, or a byte.
    bool utf8;
    bool unwrapped;
  };
  // The limit is 79 columns for the whole line, keyword and quotes included. "msgstr" with its
  // space and two quotes takes 9, so 70 letters make 79 and still fit. The 66 letters and three
  // accented ones make 78 counted as characters, but 81 counted as bytes.
  const Case cases[] = {
      {"short lines", kCatalog, true, false},
      {"long msgstr", "msgid \"a\"\nmsgstr \"" + long_text + "\"\n", true, true},
      {"long continuation", "msgid \"\"\n\"" + long_text + "\"\nmsgstr \"\"\n", true, true},
      {"long obsolete value", "#~ msgid \"" + long_text + "\"\n", true, true},
      {"long previous source", "#| msgid \"" + long_text + "\"\n", true, true},
      {"long reference", "#: " + long_text + "\nmsgid \"a\"\n", true, false},
      {"long comment", "# " + long_text + "\r\nmsgid \"a\"\r\n", true, false},
      // Three two-byte characters take three columns in UTF-8, six in Latin-1.
      {"utf-8 columns", "msgstr \"" + std::string(66, 'e') + "\xc3\xa9\xc3\xa9\xc3\xa9\"\n", true,
       false},
      {"byte columns", "msgstr \"" + std::string(66, 'e') + "\xc3\xa9\xc3\xa9\xc3\xa9\"\n", false,
       true},
      {"exactly 79", "msgstr \"" + std::string(70, 'e') + "\"\n", true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasUnwrappedValues(c.text, c.utf8), c.unwrapped) << c.name;
}

TEST(ParseMergeCounts, ReadsTheClosingLine) {
  const MergeRun counts = ParseMergeCounts(
      "..... done.\nRead 1 old + 1 reference, merged 13518, fuzzied 1500, missing 1, obsolete "
      "2104.\n");
  EXPECT_EQ(counts.fuzzied, 1500);
  EXPECT_EQ(counts.missing, 1);
  EXPECT_EQ(counts.obsolete, 2104);
  // Without the closing line the count is -1, which cannot be taken for a merge that made 0
  // entries fuzzy.
  EXPECT_EQ(ParseMergeCounts("msgmerge: warning: something\n").fuzzied, -1);
}

// A merger that is missing, crashes, hangs or fails gives no result, and
// says why.
TEST(RunMsgmerge, NoResultSaysWhy) {
  TempDir dir;
  WriteBytes(dir.File("t.pot"), kTemplate);
  struct Case {
    const char* name;
    const char* script;  // nullptr: no msgmerge at all
    const char* says;
  };
  // "$$" is the shell's own process number, so the script ends itself by a signal. With exec,
  // sleep takes the place of the shell, so stopping the started process stops the sleep and leaves
  // no child behind.
  const Case cases[] = {
      {"missing", nullptr, "msgmerge is not installed"},
      {"crashing", "kill -SEGV $$\n", "msgmerge ended abnormally"},
      {"hanging", "exec sleep 30\n", "no result within"},
      {"failing", "echo 'msgmerge: t.pot: some error' >&2; exit 1\n", "some error"},
      {"writing nothing", "exit 0\n", "wrote no merged catalog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir bin;
    if (c.script) WriteScript(bin.File("msgmerge"), c.script);
    // sleep and kill stay reachable for the scripts.
    const PathOnly path(bin.path().string() + ":/bin:/usr/bin");
    // Narrows PATH to the empty folder, because the folders added above may hold a real msgmerge.
    // The destructor of path still brings back the value from before both changes.
    if (!c.script) qputenv("PATH", QByteArray::fromStdString(bin.path().string()));
    try {
      // The limit is in milliseconds: one second, well short of the 30 seconds the hanging script
      // sleeps.
      RunMsgmerge(kCatalog, "/home/me/fr.po", dir.File("t.pot"), false, 1000);
      ADD_FAILURE() << "no MergeError";
    } catch (const MergeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      // No file is made at this path: the catalog goes in as text, and the path is looked for at
      // the head of the message.
      EXPECT_EQ(std::string(e.what()).rfind("/home/me/fr.po: ", 0), 0) << e.what();
    }
  }
}

TEST(RunMsgmerge, TheRealOneSaysWhatIsWrongWithTheTemplate) {
  TempDir dir;
  // The same msgid twice is an error that msgmerge finds by itself, so its own words have to reach
  // the exception.
  WriteBytes(dir.File("t.pot"), "msgid \"a\"\nmsgstr \"\"\nmsgid \"a\"\nmsgstr \"\"\n");
  try {
    RunMsgmerge(kCatalog, "fr.po", dir.File("t.pot"), false, 30000);
    ADD_FAILURE() << "no MergeError";
  } catch (const MergeError& e) {
    EXPECT_NE(std::string(e.what()).find("duplicate message definition"), std::string::npos)
        << e.what();
  }
  EXPECT_THROW(RunMsgmerge(kCatalog, "fr.po", dir.File("missing.pot"), false, 30000), MergeError);
}

class UpdateTest : public ::testing::Test {
 protected:
  // Writes both files anew, so a test can call it again in a loop and start from a known state.
  void Open(const std::string& text) {
    WriteBytes(dir_.File("fr.po"), text);
    WriteBytes(dir_.File("t.pot"), kTemplate);
    session_.Open(dir_.File("fr.po"));
  }
  // Declared before the session, and so removed after the session is gone.
  TempDir dir_;
  EditingSession session_;
};

// The merge takes stored but unsaved translations, comes into force unsaved
// and leaves the file on disk as it was until Save.
TEST_F(UpdateTest, TheMergeIsInForceUnsavedUntilSave) {
  for (const std::string eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol == "\n" ? "LF" : "CR LF");
    const std::string text = WithLineEnds(kCatalog, eol);
    Open(text);
    // Slot 3 is empty in the file, so "Quitter" can reach the merged text only from what the
    // session has stored.
    session_.Show(3);
    ASSERT_EQ(session_.Store(QStringLiteral("Quitter")).result, StoreResult::kStored);

    const UpdateCounts counts = UpdateFromTemplate(session_, dir_.File("t.pot"));
    EXPECT_EQ(counts.added, 1);
    EXPECT_EQ(counts.fuzzy, 1);
    EXPECT_EQ(counts.obsolete, 1);
    EXPECT_TRUE(session_.HasUnsavedTranslations());
    // Compares bytes, so even a rewrite that changed nothing but line ends would be noticed.
    EXPECT_EQ(ReadBytes(dir_.File("fr.po")), text);
    const std::string& merged = session_.catalog().PoText;
    EXPECT_NE(merged.find("msgstr \"Quitter\""), std::string::npos);
    // The merge keeps the old source in a "#|" line above the new one, so a translator can see
    // what changed.
    EXPECT_NE(merged.find("#| msgid \"Open the file\"" + eol + "msgid \"Open a file\""),
              std::string::npos);
    EXPECT_NE(merged.find("#~ msgid \"Gone\""), std::string::npos);
    EXPECT_NE(merged.find("POT-Creation-Date: 2025-06-01"), std::string::npos);
    // The file's line ends throughout.
    const auto lfs = std::count(merged.begin(), merged.end(), '\n');
    const auto crs = std::count(merged.begin(), merged.end(), '\r');
    // With CR LF there is one CR for each LF, so the counts are equal; with LF no CR may slip in.
    EXPECT_EQ(crs, eol == "\n" ? 0 : lfs);

    session_.Save();
    // merged refers to the catalog's own text and is not a copy, so this line relies on Save
    // leaving that catalog in place.
    EXPECT_EQ(ReadBytes(dir_.File("fr.po")), merged);
    EXPECT_FALSE(session_.HasUnsavedTranslations());
  }
}

// A failed merge leaves the catalog in force as it was, unsaved work
// included.
TEST_F(UpdateTest, AFailedMergeLeavesTheCatalog) {
  Open(kCatalog);
  session_.Show(3);
  ASSERT_EQ(session_.Store(QStringLiteral("Quitter")).result, StoreResult::kStored);
  const Catalog* before = &session_.catalog();
  EXPECT_THROW(UpdateFromTemplate(session_, dir_.File("missing.pot")), MergeError);
  // Compares addresses: the same object must still be in force, not an equal one built again.
  EXPECT_EQ(&session_.catalog(), before);
  EXPECT_EQ(session_.catalog().MsgStrs.at(3), "Quitter");
  EXPECT_TRUE(session_.HasUnsavedTranslations());
  EXPECT_EQ(ReadBytes(dir_.File("fr.po")), kCatalog);

  EditingSession empty;
  // A session with no file open fails with a FileError, before there is a merge to speak of.
  EXPECT_THROW(UpdateFromTemplate(empty, dir_.File("t.pot")), FileError);
}

// Finds an entry by its source text, since a merge can move entries and slots from before it no
// longer hold. Gives -1 when there is none.
std::int32_t SlotOf(const EditingSession& session, const std::string& msgid) {
  for (std::int32_t slot = 0; slot < session.EntryCount(); ++slot)
    if (session.catalog().MsgIds.at(static_cast<std::size_t>(slot)) == msgid) return slot;
  return -1;
}

// An editor killed after an update from a template: the next one is offered
// the merge and what was stored before and after it, all unsaved; when the
// file has changed since, the merge is left out, with what only it held.
TEST_F(UpdateTest, TheMergeAndTheWorkAroundItSurviveACrash) {
  for (const bool file_changed : {false, true}) {
    SCOPED_TRACE(file_changed ? "the file changed since" : "the file as it was");
    Open(kCatalog);
    session_.Show(3);
    ASSERT_EQ(session_.Store(QStringLiteral("Quitter")).result, StoreResult::kStored);
    UpdateFromTemplate(session_, dir_.File("t.pot"));
    const std::int32_t added = SlotOf(session_, "New");
    ASSERT_GE(added, 0);
    session_.Show(added);
    ASSERT_EQ(session_.Store(QStringLiteral("Nouveau")).result, StoreResult::kStored);
    // The whole file text with what has been stored so far, taken before the session goes, to
    // compare with what the next one restores.
    const std::string expected = PotMod::ComposePo(session_.catalog());
    session_ = EditingSession();  // killed: no question, the journal left
    // Changes slot 0 alone, so "Salut" below shows that the new file was kept and the old text was
    // not put back over it.
    if (file_changed) WriteBytes(dir_.File("fr.po"), Replaced(kCatalog, "Bonjour", "Salut"));

    EditingSession next;
    next.Open(dir_.File("fr.po"));
    ASSERT_TRUE(next.Leftover().has_value());
    EXPECT_EQ(next.LeftoverFileChanged(), file_changed);
    const EditingSession::RestoreCounts counts = next.RestoreLeftover();
    EXPECT_TRUE(next.HasUnsavedTranslations());
    if (!file_changed) {
      EXPECT_EQ(counts.left_out, 0);
      // "Quitter", stored before the merge, and "Nouveau", stored after it; the merge itself is
      // not counted here.
      EXPECT_EQ(counts.restored, 2);
      EXPECT_EQ(PotMod::ComposePo(next.catalog()), expected);
      EXPECT_EQ(next.work().States().At(SlotOf(next, "New")), EntryState::kTranslated);
      // The counts the session keeps must agree with a fresh count over the restored catalog.
      EXPECT_EQ(next.work().Counts().fuzzy, EntryStates(next.catalog()).Counts().fuzzy);
      next.Save();
      EXPECT_EQ(ReadBytes(dir_.File("fr.po")), expected);
    } else {
      // "Quitter" belongs to an entry that the changed file still has, so it can be restored
      // without the merge.
      EXPECT_EQ(counts.restored, 1);
      EXPECT_EQ(counts.left_out, 2) << "the merge, and the entry only it had";
      EXPECT_EQ(SlotOf(next, "New"), -1);
      EXPECT_EQ(next.catalog().MsgStrs.at(3), "Quitter");
      EXPECT_EQ(next.catalog().MsgStrs.at(0), "Salut");
    }
    // Ends the journal, so that this work is not offered again in the next round, which uses the
    // same path.
    next.EndJournal();
  }
}

std::string Source(const std::string& relative) {
  return std::string(TRANSLATE_SOURCE_DIR) + "/" + relative;
}

// On real catalogs, with a template made from the catalog itself, the update
// agrees with msgmerge --previous entry by entry.
class RealUpdateTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RealUpdateTest, AgreesWithMsgmergeEntryByEntry) {
  const std::string catalog = std::string(TRANSLATE_REAL_CATALOGS) + "/" + GetParam();
  TempDir dir;
  const std::string pot = dir.File("older.pot");
  RunTool(Q(TRANSLATE_ORACLE_PYTHON),
          {Q(Source("tests/oracle/older_template.py")), Q(catalog), Q(pot), "300", "40"});
  EditingSession session;
  // Opens the real catalog in place, which is possible because this test does not save; the result
  // is written to the temporary folder.
  session.Open(catalog);
  const UpdateCounts counts = UpdateFromTemplate(session, pot);
  // Each changed source comes back fuzzy, or new where msgmerge finds no
  // match near enough; the new string comes new.
  EXPECT_GE(counts.added, 1);
  // The 300 changed sources and the one new string make 301. How they divide into fuzzy and new is
  // up to the matching of msgmerge, so only the sum has a lower bound.
  EXPECT_GE(counts.fuzzy + counts.added, 301);
  EXPECT_GT(counts.obsolete, 50);
  WriteBytes(dir.File("ours.po"), session.catalog().PoText);

  const std::string theirs = dir.File("theirs.po");
  // Runs msgmerge on the catalog file itself, with --previous so that its result has the "#|"
  // lines too.
  RunTool("msgmerge", {"--previous", "-q", "-o", Q(theirs), Q(catalog), Q(pot)});
  int differ = 0;
  const std::string said = RunTool(
      Q(TRANSLATE_ORACLE_PYTHON),
      {Q(Source("tests/oracle/same_entries.py")), Q(dir.File("ours.po")), Q(theirs)}, &differ);
  // The script gives its verdict as its exit status, and what it printed explains a failure.
  EXPECT_EQ(differ, 0) << said;

  // Against the catalog, only the entries the merge touched differ: every
  // other one keeps its bytes, wherever it moved.
  int touched = 0;
  const std::string found = RunTool(
      Q(TRANSLATE_ORACLE_PYTHON),
      {Q(Source("tests/oracle/touched_only.py")), Q(catalog), Q(dir.File("ours.po"))}, &touched);
  EXPECT_EQ(touched, 0) << found;
}

// A template of the catalog itself and one new string: the saved file
// differs from the catalog in the header's creation date and the new entry,
// and in nothing else.
TEST_P(RealUpdateTest, ATemplateOfItselfAddsOneEntryAndDatesTheHeader) {
  const std::string catalog = std::string(TRANSLATE_REAL_CATALOGS) + "/" + GetParam();
  TempDir dir;
  const std::string pot = dir.File("same.pot");
  // Asks for no changed sources, so the new string is the one difference in the entries.
  RunTool(Q(TRANSLATE_ORACLE_PYTHON),
          {Q(Source("tests/oracle/older_template.py")), Q(catalog), Q(pot), "0", "0"});
  std::filesystem::copy_file(catalog, dir.File("fr.po"));
  // copy_file takes over the permissions as well, and the catalog may be read-only; Save needs a
  // file it can write.
  std::filesystem::permissions(
      dir.File("fr.po"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EditingSession session;
  session.Open(dir.File("fr.po"));
  const UpdateCounts counts = UpdateFromTemplate(session, pot);
  EXPECT_EQ(counts.added, 1);
  EXPECT_EQ(counts.fuzzy, 0);
  EXPECT_EQ(counts.obsolete, 0);
  session.Save();

  int status = 0;
  const std::string diff = RunTool("diff", {Q(catalog), Q(dir.File("fr.po"))}, &status);
  std::vector<std::string> removed, added;
  std::istringstream lines(diff);
  for (std::string line; std::getline(lines, line);) {
    // In diff output "< " marks a line of the catalog and "> " one of the saved file. The lines
    // with positions start with neither and are passed over.
    if (line.rfind("< ", 0) == 0) removed.push_back(line.substr(2));
    if (line.rfind("> ", 0) == 0) added.push_back(line.substr(2));
  }
  // One line removed means that no existing entry has lost or changed a line; the next check makes
  // sure it is the date.
  ASSERT_EQ(removed.size(), 1u) << diff;
  EXPECT_EQ(removed[0].rfind("\"POT-Creation-Date: ", 0), 0u) << diff;
  // The new date, a blank line, msgid and msgstr make four; the upper bound of five leaves room
  // for one line more, such as a reference.
  ASSERT_GE(added.size(), 4u) << diff;
  EXPECT_EQ(added[0], "\"POT-Creation-Date: 2027-01-01 00:00+0000\\n\"");
  EXPECT_EQ(std::count(added.begin(), added.end(), "msgid \"A string new in this release\""), 1)
      << diff;
  EXPECT_LE(added.size(), 5u) << diff;
}

INSTANTIATE_TEST_SUITE_P(Catalogs, RealUpdateTest,
                         ::testing::Values("gcc-fr.po", "inkscape-fr.po", "iso_639-3-fr.po",
                                           "postgres-ru.po", "gimp-ar.po"),
                         [](const auto& info) {
                           // GoogleTest takes letters, digits and underscores in these names, so
                           // "gcc-fr.po" becomes "gcc_fr" and "iso_639-3-fr.po" becomes
                           // "iso_639_3_fr". Names must also differ, so two catalogs may not
                           // differ only in what is cut off or replaced here.
                           std::string name = info.param.substr(0, info.param.find('.'));
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
