#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <set>
#include <sstream>

#include "2_po_format/fuzzy_flag.h"
#include "3_catalog/pot_mod.h"
#include "4_session/entry_state.h"
#include "tests/po_fixtures.h"

namespace {

// One entry of the fixture: its lines before the msgid, and those lines as
// they must read after its flag was turned over (when `toggle` is set).
struct FlagCase {
  const char* name;
  std::vector<std::string> before;  // lines between "#:" and msgid, msgctxt included
  bool toggle;
  std::vector<std::string> after;
};

const std::vector<FlagCase>& Cases() {
  static const std::vector<FlagCase> cases = {
      {"set, no flag line", {}, true, {"#, fuzzy"}},
      {"set, a flag line", {"#, c-format"}, true, {"#, fuzzy, c-format"}},
      {"set, compact flag line", {"#,c-format"}, true, {"#, fuzzy, c-format"}},
      {"set, two flag lines",
       {"#, c-format", "#, no-wrap"},
       true,
       {"#, c-format", "#, fuzzy, no-wrap"}},
      {"set, before previous lines",
       {"# note", "#| msgid \"old\""},
       true,
       {"# note", "#, fuzzy", "#| msgid \"old\""}},
      {"set, before msgctxt", {"msgctxt \"menu\""}, true, {"#, fuzzy", "msgctxt \"menu\""}},
      {"clear, alone", {"#, fuzzy"}, true, {}},
      {"clear, first of two", {"#, fuzzy, c-format"}, true, {"#, c-format"}},
      {"clear, last of two", {"#, c-format, fuzzy"}, true, {"#, c-format"}},
      {"clear, compact", {"#,fuzzy,c-format"}, true, {"#, c-format"}},
      {"clear, on a second line", {"#, c-format", "#, fuzzy"}, true, {"#, c-format"}},
      {"clear, with previous lines", {"#, fuzzy", "#| msgid \"old\""}, true, {"#| msgid \"old\""}},
      {"untouched fuzzy", {"#, fuzzy, c-format"}, false, {"#, fuzzy, c-format"}},
      {"untouched plain", {"#, c-format"}, false, {"#, c-format"}},
      // gettext ends a flag at white space as at a comma.
      {"clear, space-separated", {"#, fuzzy c-format"}, true, {"#, c-format"}},
      {"clear, tab-separated", {"#,fuzzy\tno-wrap"}, true, {"#, no-wrap"}},
      {"clear, space-separated last", {"#, c-format fuzzy"}, true, {"#, c-format"}},
      {"set, space-separated flags",
       {"#, c-format no-wrap"},
       true,
       {"#, fuzzy, c-format, no-wrap"}},
      // With several "#," lines gettext reads the last one alone.
      {"set, fuzzy on an earlier line only",
       {"#, fuzzy", "#, c-format"},
       true,
       {"#, fuzzy", "#, fuzzy, c-format"}},
      {"clear, fuzzy over fuzzy", {"#, fuzzy", "#, fuzzy"}, true, {}},
      {"clear, fuzzy on both of two lines",
       {"#, fuzzy, c-format", "#, fuzzy"},
       true,
       {"#, c-format"}},
      // A flag with an argument stays whole.
      {"set, a flag with an argument", {"#, range: 0..10"}, true, {"#, fuzzy, range: 0..10"}},
      {"clear, a flag with an argument", {"#, fuzzy, range: 0..10"}, true, {"#, range: 0..10"}},
      // A flag line indented by a tab is one for gettext.
      {"set, tab-indented flag line", {"\t#, c-format"}, true, {"\t#, fuzzy, c-format"}},
      {"clear, tab-indented flag line", {"\t#, fuzzy"}, true, {}},
  };
  return cases;
}

// As gettext reads it: by the entry's last "#," line.
bool FuzzyBefore(const FlagCase& k) {
  bool fuzzy = false;
  for (const std::string& line : k.before) {
    const std::size_t mark = line.find_first_not_of(" \t");
    if (mark != std::string::npos && line.compare(mark, 2, "#,") == 0)
      fuzzy = line.find("fuzzy") != std::string::npos;
  }
  return fuzzy;
}

std::string Join(const std::vector<std::string>& lines, const std::string& eol) {
  std::string text;
  for (const std::string& line : lines) text += line + eol;
  return text;
}

std::string EntryText(std::size_t i, const std::vector<std::string>& flags, const std::string& eol,
                      const std::string& translation) {
  const std::string n = std::to_string(i);
  return "#: src/f.c:" + n + eol + Join(flags, eol) + "msgid \"id " + n + " %s\"" + eol +
         "msgstr \"" + translation + "\"" + eol;
}

// The fixture, each entry translated "old <i> %s".
std::string Fixture(const std::string& eol) {
  std::string text = "msgid \"\"" + eol + "msgstr \"\"" + eol +
                     "\"Content-Type: text/plain; charset=UTF-8\\n\"" + eol;
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    const FlagCase& k = Cases()[i];
    text += eol + EntryText(i, k.before, eol, "old " + std::to_string(i) + " %s");
  }
  return text;
}

// Runs `program` and returns what it wrote; fails the test when it fails.
std::string RunTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
  EXPECT_EQ(process.exitCode(), 0)
      << program.toStdString() << ": " << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput().toStdString();
}

// The msgids of the fuzzy entries of the file at `path`, by msgattrib.
std::set<std::string> FuzzyByMsgattrib(const std::string& path) {
  std::istringstream out(
      RunTool("msgattrib", {"--only-fuzzy", "--no-wrap", QString::fromStdString(path)}));
  std::set<std::string> ids;
  for (std::string line; std::getline(out, line);)
    if (line.rfind("msgid \"", 0) == 0 && line != "msgid \"\"")
      ids.insert(line.substr(7, line.size() - 8));
  return ids;
}

// The Python that can import polib, as the build found it.
QString PythonWithPolib() { return QStringLiteral(TRANSLATE_ORACLE_PYTHON); }

// The same by polib.
std::set<std::string> FuzzyByPolib(const std::string& path) {
  std::istringstream out(RunTool(PythonWithPolib(), {"-c",
                                                     "import polib, sys\n"
                                                     "for e in polib.pofile(sys.argv[1]):\n"
                                                     "    if 'fuzzy' in e.flags: print(e.msgid)\n",
                                                     QString::fromStdString(path)}));
  std::set<std::string> ids;
  for (std::string line; std::getline(out, line);) ids.insert(line);
  return ids;
}

// The text of each listed entry of `text`, as the reader divides it.
std::vector<std::string> ListedEntries(const std::string& text) {
  Catalog c;
  PotMod::ReadPo(text, c);
  std::vector<std::string> entries;
  for (std::int32_t s = 0; s < c.EntryCount(); ++s)
    entries.emplace_back(c.Record(s).entry.Of(c.PoText));
  return entries;
}

class FuzzyFlagTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzyFlagTest, WritesEachFlagLineShapeAsMsgattribDoes) {
  const std::string eol = GetParam();
  TempDir dir;
  auto c = LoadText(dir, Fixture(eol));
  EntryStates states(*c);
  for (std::size_t i = 0; i < Cases().size(); ++i)
    if (Cases()[i].toggle) states.SetFuzzy(*c, static_cast<int>(i), !FuzzyBefore(Cases()[i]));
  c->MsgStrs.at(1) = "edited %s";
  PotMod::SavePo(dir.File("out.po"), *c);
  const std::string saved = ReadBytes(dir.File("out.po"));
  EXPECT_EQ(saved, PotMod::ComposePo(*c));

  // Entry by entry, only the toggled flag lines differ from the same save
  // without toggles, and those read as msgattrib writes them.
  Catalog untoggled = *c;
  untoggled.FuzzyToggled.clear();
  const std::string baseline = PotMod::ComposePo(untoggled);
  const std::vector<std::string> entries = ListedEntries(saved);
  const std::vector<std::string> baseline_entries = ListedEntries(baseline);
  ASSERT_EQ(entries.size(), Cases().size());
  ASSERT_EQ(baseline_entries.size(), Cases().size());
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    std::string expected = baseline_entries[i];
    const std::size_t flags_at = expected.find(eol) + eol.size();
    expected.replace(flags_at, Join(Cases()[i].before, eol).size(), Join(Cases()[i].after, eol));
    EXPECT_EQ(entries[i], expected) << Cases()[i].name;
  }
  EXPECT_NE(saved.find("msgstr \"edited %s\""), std::string::npos);

  // Against the file as read, diff sees only flag lines and the edited value,
  // and every line keeps the file's own line end.
  std::istringstream changes(RunTool(
      "sh", {"-c", "diff \"$0\" \"$1\"; test $? -le 1", QString::fromStdString(dir.File("in.po")),
             QString::fromStdString(dir.File("out.po"))}));
  int changed = 0;
  for (std::string line; std::getline(changes, line);) {
    if (line.empty() || (line[0] != '<' && line[0] != '>')) continue;
    ++changed;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string content = line.substr(2);
    const std::string flags =
        content.substr(std::min(content.size(), content.find_first_not_of(" \t")));
    EXPECT_TRUE(flags.rfind("#,", 0) == 0 || content == "msgstr \"old 1 %s\"" ||
                content == "msgstr \"edited %s\"")
        << "diff touched: " << line;
  }
  EXPECT_GT(changed, 0);
  const auto crs = std::count(saved.begin(), saved.end(), '\r');
  const auto lfs = std::count(saved.begin(), saved.end(), '\n');
  EXPECT_EQ(crs, eol == "\r\n" ? lfs : 0);

  // gettext and polib agree on which entries are fuzzy now.
  std::set<std::string> expected_before, expected_after;
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    const std::string id = "id " + std::to_string(i) + " %s";
    if (FuzzyBefore(Cases()[i])) expected_before.insert(id);
    if (FuzzyBefore(Cases()[i]) != Cases()[i].toggle) expected_after.insert(id);
  }
  EXPECT_EQ(FuzzyByMsgattrib(dir.File("in.po")), expected_before);
  EXPECT_EQ(FuzzyByMsgattrib(dir.File("out.po")), expected_after);
  EXPECT_EQ(FuzzyByPolib(dir.File("out.po")), expected_after);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, FuzzyFlagTest, ::testing::Values("\n", "\r\n"),
                         [](const auto& info) { return info.param == "\n" ? "LF" : "CRLF"; });

TEST(FuzzyFlagEditsTest, TouchOnlyTheFlagLines) {
  const std::string text = "#: a:1\r\n#, fuzzy, c-format\r\nmsgid \"x\"\r\nmsgstr \"y\"\r\n";
  Catalog c;
  PotMod::ReadPo(text, c);
  const PoRecord& all = c.Record(0);
  const std::vector<TextEdit> clear = FuzzyFlagEdits(text, all, false);
  ASSERT_EQ(clear.size(), 1u);
  EXPECT_EQ(text.substr(clear[0].begin, clear[0].end - clear[0].begin), "#, fuzzy, c-format");
  EXPECT_EQ(clear[0].text, "#, c-format");
  EXPECT_TRUE(FuzzyFlagEdits(text, all, true).empty());
  // Nothing to put a flag line before: no edit rather than a misplaced line.
  PoRecord comments_only;
  comments_only.comments = {0, 7};
  EXPECT_TRUE(FuzzyFlagEdits("#: a:1\n", comments_only, true).empty());
}

TEST(FuzzyFlagTest, AnUntoggledSaveLeavesFlagsAlone) {
  TempDir dir;
  auto c = LoadText(dir, Fixture("\n"));
  EntryStates states(*c);
  // Turned over twice: as read again, so nothing of it is written.
  states.SetFuzzy(*c, 0, true);
  states.SetFuzzy(*c, 0, false);
  EXPECT_EQ(std::count(c->FuzzyToggled.begin(), c->FuzzyToggled.end(), true), 0);
  Catalog fresh = *c;
  EXPECT_EQ(PotMod::ComposePo(*c), PotMod::ComposePo(fresh));
}

TEST(FuzzyFlagTest, ANewCatalogForgetsTheToggles) {
  TempDir dir;
  auto c = LoadText(dir, Fixture("\n"));
  EntryStates(*c).SetFuzzy(*c, 0, true);
  PotMod::LoadPo(c->PoPath, *c);
  EXPECT_EQ(std::count(c->FuzzyToggled.begin(), c->FuzzyToggled.end(), true), 0);
}

}  // namespace

namespace {

// Entry 0's flag line above its first reference line belongs to it: clearing
// the flag takes that line away rather than leaving it and adding another,
// and setting it joins it. The same for every shape of flag lines gettext
// reads, by msgattrib.
TEST(FuzzyFlagTest, TheFlagLinesAboveTheFirstReferenceAreTheFirstEntrys) {
  const std::string header =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  struct Case {
    const char* name;
    std::string flags;  // the first entry's lines above its reference line
    bool fuzzy;         // as gettext reads it
    std::string cleared, set;
  };
  const std::vector<Case> cases = {
      {"a flag line", "#, fuzzy\n", true, "", "#, fuzzy\n"},
      {"a doubled flag line", "#, fuzzy\n#, fuzzy\n", true, "", "#, fuzzy\n#, fuzzy\n"},
      {"a tab-indented flag line", "\t#, fuzzy\n", true, "", "\t#, fuzzy\n"},
      {"with another flag", "#, fuzzy, c-format\n", true, "#, c-format\n", "#, fuzzy, c-format\n"},
      {"not fuzzy", "#, c-format\n", false, "#, c-format\n", "#, fuzzy, c-format\n"},
  };
  TempDir dir;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string entry =
        "#: a.c:1\nmsgid \"A\"\nmsgstr \"a\"\n\n#: b.c:2\nmsgid \"B\"\nmsgstr \"b\"\n";
    auto c = LoadText(dir, header + k.flags + entry);
    EntryStates states(*c);
    ASSERT_EQ(states.FuzzyInFile(0), k.fuzzy);
    for (const bool fuzzy : {false, true}) {
      states.SetFuzzy(*c, 0, fuzzy);
      const std::string out = dir.File(fuzzy ? "set.po" : "cleared.po");
      PotMod::SavePo(out, *c);
      EXPECT_EQ(ReadBytes(out), header + (fuzzy ? k.set : k.cleared) + entry);
      EXPECT_EQ(FuzzyByMsgattrib(out),
                fuzzy ? std::set<std::string>{"A"} : std::set<std::string>{});
      auto again = LoadText(dir, ReadBytes(out), "again.po");
      EXPECT_EQ(EntryStates(*again).FuzzyInFile(0), fuzzy);
    }
  }
}

}  // namespace
