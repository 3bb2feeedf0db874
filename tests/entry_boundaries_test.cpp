// Where entries begin and end, and how keyword lines read, each case checked
// against gettext's own reading: msgfmt says whether the file is valid,
// msgattrib which entries are fuzzy, and polib what each entry holds.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <sstream>
#include <string>
#include <vector>

#include "2_po_format/po_record.h"
#include "3_catalog/catalog.h"
#include "3_catalog/pot_mod.h"
#include "tests/po_fixtures.h"
#include "tests/test_support.h"

namespace {

// The blank line at the end keeps a case's first line apart from the header. With nplurals=2, the
// plural cases must give exactly msgstr[0] and msgstr[1] for msgfmt to accept them.
const std::string kHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n\n";

struct Run {
  int exit_code = -1;
  std::string out;
};

// Waits at most 30 seconds. A process that crashed gives -1, so a crash can't pass for the exit
// code 0 that the tests read as "valid". Messages on standard error are not part of out.
Run RunTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  process.waitForFinished(30000);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput().toStdString()};
}

// One line per entry but the header and the obsolete ones, in file order:
// msgctxt, msgid, msgid_plural and each msgstr, escapes as written, joined
// by "|", "<none>" for a missing msgctxt.
const char kPolibEntries[] =
    "import polib, sys\n"
    "po = polib.pofile(sys.argv[1], wrapwidth=0)\n"
    "entries = list(po)\n"
    "header = [e for e in entries if e.msgid == '' and e.msgctxt is None][:1]\n"
    "for e in entries:\n"
    "    if e.obsolete or e in header: continue\n"
    "    forms = [e.msgstr_plural[i] for i in sorted(e.msgstr_plural)] if e.msgid_plural else "
    "[e.msgstr]\n"
    "    fields = ['<none>' if e.msgctxt is None else e.msgctxt, e.msgid, e.msgid_plural] + forms\n"
    "    print('|'.join(polib.escape(f) for f in fields))\n";

// The script goes in through -c, which makes path sys.argv[1]. Because polib.escape writes a line
// break inside a value as \n, one output line is always one entry and can be compared by position.
std::vector<std::string> PolibEntries(const std::string& path) {
  std::istringstream out(
      RunTool(QStringLiteral(TRANSLATE_ORACLE_PYTHON), {"-c", kPolibEntries, path.c_str()}).out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}

// The same of our records.
std::vector<std::string> OurEntries(const Catalog& c) {
  std::vector<std::string> lines;
  // No test for the header or obsolete entries is needed here, as the slots up to EntryCount leave
  // them out.
  for (std::int32_t s = 0; s < c.EntryCount(); ++s) {
    const PoRecord& r = c.Record(s);
    std::string line = r.has_msgctxt ? JoinedPieces(c.PoText, r.msgctxt, "") : "<none>";
    line += "|" + JoinedPieces(c.PoText, r.msgid, "") + "|" +
            JoinedPieces(c.PoText, r.msgid_plural, "");
    if (r.form_count == 0) line += "|" + JoinedPieces(c.PoText, r.msgstr, "");
    for (std::uint16_t f = 0; f < r.form_count; ++f)
      line += "|" + JoinedPieces(c.PoText, c.Layout().FormsOf(r)[f].value, "");
    lines.push_back(line);
  }
  return lines;
}

// The msgids of the fuzzy entries, by msgattrib and by us.
std::vector<std::string> FuzzyByMsgattrib(const std::string& path) {
  // With --no-wrap a msgid stays on one line, which the line-by-line match below depends on.
  std::istringstream out(
      RunTool("msgattrib", {"--only-fuzzy", "--no-wrap", "--no-obsolete", path.c_str()}).out);
  std::vector<std::string> ids;
  // The 7 characters before the text and the closing quote are cut off: for msgid "b", 9
  // characters long, substr(7, 1) gives b. The header's empty msgid is skipped, and msgid_plural
  // lines don't match because of the space in the prefix.
  for (std::string line; std::getline(out, line);)
    if (line.rfind("msgid \"", 0) == 0 && line != "msgid \"\"")
      ids.push_back(line.substr(7, line.size() - 8));
  return ids;
}

// In slot order with escapes as written, so the list compares directly with what msgattrib prints.
std::vector<std::string> OurFuzzy(const Catalog& c) {
  std::vector<std::string> ids;
  for (std::int32_t s = 0; s < c.EntryCount(); ++s)
    if (c.Record(s).fuzzy) ids.push_back(JoinedPieces(c.PoText, c.Record(s).msgid, ""));
  return ids;
}

struct Case {
  const char* name;
  std::string body;   // after the header
  int listed;         // the entries we list
  // Also stands for gettext's verdict: 0 claims that msgfmt accepts the file, anything else that
  // it refuses it.
  int kept;           // how many of them saving keeps as they stand
  // False leaves out both comparisons with polib, before and after the edit; those with msgfmt,
  // msgattrib and our own second reading still run.
  bool polib = true;  // polib reads it as gettext does
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Where one entry ends and the next begins.
      {"no blank line between entries", "msgid \"a\"\nmsgstr \"A\"\nmsgid \"b\"\nmsgstr \"B\"\n", 2,
       0},
      {"a msgctxt right after a value",
       "msgid \"a\"\nmsgstr \"A\"\nmsgctxt \"c\"\nmsgid \"a\"\nmsgstr \"B\"\n", 2, 0},
      {"blank lines between msgid and msgstr", "msgid \"a\"\n\n\nmsgstr \"A\"\n", 1, 0},
      {"blank lines between the pieces of a value",
       "msgid \"a\"\nmsgstr \"\"\n\n\"one \"\n\n\"two\"\n\nmsgid \"b\"\nmsgstr \"B\"\n", 2, 0},
      {"a blank line between plural forms",
       "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"x\"\n\nmsgstr[1] \"y\"\n", 1, 0},
      {"a blank line before msgid_plural",
       "msgid \"f\"\n\nmsgid_plural \"fs\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n", 1, 0},
      {"a flag line right after a value",
       "msgid \"a\"\nmsgstr \"A\"\n#, fuzzy\nmsgid \"b\"\nmsgstr \"B\"\n", 2, 0},
      {"a flag line after a value and a blank line",
       "msgid \"a\"\nmsgstr \"A\"\n\n#, fuzzy\n\nmsgid \"b\"\nmsgstr \"B\"\n", 2, 0},
      {"every comment kind right after a value",
       "msgid \"a\"\nmsgstr \"A\"\n# t\n#. e\n#: r.c:1\n#, c-format\n#| msgid \"o\"\n"
       "msgid \"b\"\nmsgstr \"B\"\n",
       2, 0},
      {"a reference line after the last form",
       "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n#: r.c:2\n"
       "msgid \"b\"\nmsgstr \"B\"\n",
       2, 0},
      {"an obsolete entry right after a value",
       "msgid \"a\"\nmsgstr \"A\"\n#~ msgid \"o\"\n#~ msgstr \"O\"\nmsgid \"b\"\nmsgstr \"B\"\n", 2,
       0},
      {"comments above the first reference line",
       "# translator\n#, fuzzy\n#: a.c:1\nmsgid \"a\"\nmsgstr \"A\"\n", 1, 0},
      {"a header entry after the first entry", "msgid \"a\"\nmsgstr \"A\"\n", 1, 0},
      {"entries without references", "#. only extracted\nmsgid \"a\"\nmsgstr \"A\"\n", 1, 0},
      {"two flag lines: the last counts",
       "#, fuzzy\n#, c-format\nmsgid \"a %d\"\nmsgstr \"A %d\"\n\n#, c-format\n#, fuzzy\n"
       "msgid \"b %d\"\nmsgstr \"B %d\"\n",
       2, 0},
      {"a tab-indented flag line", "\t#, fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n", 1, 0},
      // Keywords after white space, and white space after keywords.
      {"a keyword after a tab", "\tmsgid \"Apple\"\n\tmsgstr \"Pomme\"\n", 1, 0},
      {"a tab after a keyword", "msgid\t\"Pear\"\nmsgstr\t\"Poire\"\n", 1, 0},
      {"no space after a keyword", "msgid\"a\"\nmsgstr\"A\"\n", 1, 0, false},
      {"keywords after spaces and form feeds", "  msgctxt \"c\"\n\fmsgid \"a\"\n msgstr \"A\"\n", 1,
       0},
      {"pieces after tabs", "msgid \"a\"\nmsgstr \"\"\n\t\"one\"\n \t\"two\"\n", 1, 0},
      {"forms after tabs",
       "msgid \"f\"\n\tmsgid_plural \"fs\"\n\tmsgstr[0] \"x\"\n\tmsgstr[1]\t\"y\"\n", 1, 0},
      // Lines gettext refuses: the entry around them is kept as it stands.
      {"a comment between msgid and msgstr", "msgid \"a\"\n# note\nmsgstr \"A\"\n", 1, 1},
      {"a comment between forms",
       "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"x\"\n# note\nmsgstr[1] \"y\"\n", 1, 1},
      {"a flag line between forms",
       "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"x\"\n#, fuzzy\nmsgstr[1] \"y\"\n"
       "msgid \"b\"\nmsgstr \"B\"\n",
       2, 1},
      {"a keyword in capitals", "MSGID \"a\"\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"B\"\n", 2, 1},
      {"a stray line", "msgid \"a\"\nmsgstr \"A\"\nstray\n\nmsgid \"b\"\nmsgstr \"B\"\n", 2, 1},
      {"a missing msgstr", "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"B\"\n", 1, 1},
      {"a bare msgstr keyword", "msgid \"a\"\nmsgstr\n\nmsgid \"b\"\nmsgstr \"B\"\n", 2, 1},
  };
  return cases;
}

// Each case goes through two rounds. The first loads the text, checks that composing it unchanged
// gives back the same bytes, and compares the entries with the gettext tools and polib. The second
// stores a different value in every slot, saves, and reads the result again, so a value written to
// the wrong entry shows up.
TEST(EntryBoundariesTest, EntriesAreWhatGettextReads) {
  TempDir dir;
  int valid = 0;
  for (const Case& k : Cases()) {
    SCOPED_TRACE(k.name);
    std::string text = kHeader + k.body;
    // The case is picked out by its name, so this string and the one in the table must stay equal;
    // otherwise the header would go first and the case would test nothing special.
    if (std::string(k.name) == "a header entry after the first entry")
      text = k.body + "\n" + kHeader;
    const std::string path = dir.File("case.po");
    WriteBytes(path, text);
    auto c = std::make_unique<Catalog>();
    PotMod::LoadPo(path, *c);
    // An assertion rather than an expectation, since the slot-by-slot comparisons below make no
    // sense with a wrong count. It ends the whole test, not just this case.
    ASSERT_EQ(c->EntryCount(), k.listed);
    EXPECT_GE(c->Layout().header_record, 0) << "the header is found and not listed";
    int kept = 0;
    // SavesSlot is false for an entry that saving leaves as it stands, so those are the ones
    // counted.
    for (std::int32_t s = 0; s < c->EntryCount(); ++s) kept += c->SavesSlot(s) ? 0 : 1;
    EXPECT_EQ(kept, k.kept);
    EXPECT_EQ(PotMod::ComposePo(*c), text);

    const bool gettext_reads = RunTool("msgfmt", {"-o", "/dev/null", path.c_str()}).exit_code == 0;
    EXPECT_EQ(gettext_reads, k.kept == 0) << "msgfmt's verdict";
    // A file that gettext refuses has no reference reading to compare with, so only the count, the
    // verdict and the unchanged round trip are checked for it.
    if (!gettext_reads) continue;
    ++valid;
    if (k.polib) {
      EXPECT_EQ(OurEntries(*c), PolibEntries(path));
    }
    EXPECT_EQ(OurFuzzy(*c), FuzzyByMsgattrib(path));

    // A translation typed into every entry lands in its own entry alone.
    for (std::int32_t s = 0; s < c->EntryCount(); ++s) {
      // Plural entries take their values form by form through Plurals, all others through MsgStrs.
      // The slot and form are part of the value: slot 1 gets "T1", or "T1.0" and "T1.1" if it is
      // plural.
      if (c->Plurals.Entry(s) != nullptr) {
        for (int form = 0; form < c->Plurals.FormCount(s); ++form)
          c->Plurals.Store(s, form, "T" + std::to_string(s) + "." + std::to_string(form));
      } else {
        c->MsgStrs.at(static_cast<std::size_t>(s)) = "T" + std::to_string(s);
      }
    }
    const std::string edited = dir.File("edited.po");
    PotMod::SavePo(edited, *c);
    ASSERT_EQ(RunTool("msgfmt", {"-o", "/dev/null", edited.c_str()}).exit_code, 0);
    auto again = std::make_unique<Catalog>();
    PotMod::LoadPo(edited, *again);
    // Only the msgctxt, msgid and msgid_plural fields of these lines are used; the values after
    // them are replaced below.
    std::vector<std::string> expected = OurEntries(*c);
    for (std::size_t s = 0; s < expected.size(); ++s) {
      // Every value after the msgid_plural field is the one typed.
      std::string& line = expected[s];
      std::size_t bar = 0;
      for (int field = 0; field < 3; ++field) bar = line.find('|', bar) + 1;
      line.erase(bar);
      // An entry without plural still has one value to append, hence the lower bound of 1. A
      // plural slot 0 with two forms ends in "T0.0|T0.1".
      const int forms = std::max(1, c->Plurals.FormCount(static_cast<std::int32_t>(s)));
      for (int form = 0; form < forms; ++form)
        line += (form ? "|T" : "T") + std::to_string(s) +
                (c->Plurals.Entry(static_cast<std::int32_t>(s)) ? "." + std::to_string(form) : "");
    }
    if (k.polib) {
      EXPECT_EQ(PolibEntries(edited), expected);
    }
    EXPECT_EQ(OurEntries(*again), expected);
  }
  // Guards against a run in which msgfmt refuses nearly everything and the comparisons are
  // skipped; 22 rows of the table are expected to be valid.
  EXPECT_GT(valid, 15);
}

}  // namespace
