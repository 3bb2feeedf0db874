/*
 * Loads small PO texts and checks which state each entry gets, how the counts and the search for
 * unfinished entries follow changes, and how comments, context and flags are read into records.
 * EntryStates is built from a loaded Catalog; after a direct store into MsgStrs the tests call
 * Refresh for that slot before they look at the counts, while SetFuzzy needs no such call. Three
 * tests share kStates and name its entries by slot, counted from 0 without the header and the
 * obsolete entry, so inserting an entry there shifts their numbers. The EntryLinesTest cases work
 * one layer below, on the records that ReadPo makes from text in memory. The last test also runs
 * msgattrib, to hold the flag table against gettext itself.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include "2_po_format/po_record.h"
#include "3_catalog/pot_mod.h"
#include "4_session/entry_state.h"
#include "tests/po_fixtures.h"

namespace {

// Every state, each with and without flags; the plural entry with a gap in
// its form indices and the entry that follows another without a blank line
// are kept as they stand, and the
// entry without a reference line ends the list.
const char* const kStates =
    "# header comment\n"
    "#, fuzzy\n"
    "msgid \"\"\n"
    "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "#: a.c:1\n"
    "msgid \"translated\"\n"
    "msgstr \"done\"\n"
    "\n"
    "#: a.c:2\n"
    "#, c-format\n"
    "msgid \"translated %d\"\n"
    "msgstr \"done %d\"\n"
    "\n"
    "#: a.c:3\n"
    "msgid \"untranslated\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: a.c:4\n"
    "#, c-format\n"
    "msgid \"untranslated lines\"\n"
    "msgstr \"\"\n"
    "\"\"\n"
    "\n"
    "#: a.c:5\n"
    "#, fuzzy\n"
    "msgid \"fuzzy\"\n"
    "msgstr \"guess\"\n"
    "\n"
    "#: a.c:6\n"
    "#, c-format, fuzzy\n"
    "msgid \"fuzzy untranslated\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: a.c:7\n"
    "#, fuzzy\n"
    "msgid \"plural\"\n"
    "msgid_plural \"plurals\"\n"
    "msgstr[0] \"one\"\n"
    "msgstr[2] \"many\"\n"
    "\n"
    "#: a.c:8\n"
    "msgid \"space only\"\n"
    "msgstr \" \"\n"
    "\n"
    "#~ msgid \"obsolete\"\n"
    "#~ msgstr \"alt\"\n";

// The order shows where several states could apply: slot 6 is fuzzy but has a gap in its forms, so
// it is kept, and slot 5 is fuzzy with an empty value, so it is fuzzy. Slot 7 holds a single space
// and still counts as translated; slot 3, made of two empty pieces, does not.
TEST(EntryStateTest, TheFirstStateThatHoldsWins) {
  TempDir dir;
  auto c = LoadText(dir, kStates);
  const EntryStates states(*c);
  const std::vector<std::string> expected = {"translated",   "translated", "untranslated",
                                             "untranslated", "fuzzy",      "fuzzy",
                                             "kept",         "translated"};
  // Must hold before the loop, which indexes expected by slot.
  ASSERT_EQ(states.size(), static_cast<int>(expected.size()));
  for (int slot = 0; slot < states.size(); ++slot)
    EXPECT_EQ(StateName(states.At(slot)), expected[slot]) << "slot " << slot;
  EXPECT_THROW(states.At(static_cast<int>(expected.size())), std::out_of_range);
  EXPECT_THROW(states.At(-1), std::out_of_range);
}

TEST(EntryStateTest, CountsFollowStoresAndFlags) {
  TempDir dir;
  auto c = LoadText(dir, kStates);
  EntryStates states(*c);
  // Fetches the counts anew on each call, in the order translated, fuzzy, untranslated, kept.
  auto counts = [&] {
    const StateCounts& n = states.Counts();
    return std::vector<int>{n.translated, n.fuzzy, n.untranslated, n.kept};
  };
  // Slots 0, 1 and 7 are translated, 4 and 5 fuzzy, 2 and 3 untranslated, and 6 is kept.
  EXPECT_EQ(counts(), (std::vector<int>{3, 2, 2, 1}));

  // The store goes straight into the catalog, so Refresh has to follow to move the slot from one
  // count to another.
  c->MsgStrs.at(2) = "now done";  // untranslated -> translated
  states.Refresh(*c, 2);
  EXPECT_EQ(counts(), (std::vector<int>{4, 2, 1, 1}));
  c->MsgStrs.at(0) = "\r\n";  // translated -> untranslated: line breaks only
  states.Refresh(*c, 0);
  EXPECT_EQ(counts(), (std::vector<int>{3, 2, 2, 1}));

  // Slot 4 has the value "guess", so without its flag it becomes translated. FuzzyToggled marks a
  // difference from the file, not the flag itself, which is why turning the flag back on clears
  // it.
  states.SetFuzzy(*c, 4, false);
  EXPECT_EQ(StateName(states.At(4)), std::string("translated"));
  EXPECT_TRUE(c->FuzzyToggled[4]);
  states.SetFuzzy(*c, 4, true);  // back as read: nothing to write
  EXPECT_FALSE(c->FuzzyToggled[4]);
  // Slot 1 was translated and has no fuzzy flag in the file: translated drops from 3 to 2 and
  // fuzzy rises from 2 to 3.
  states.SetFuzzy(*c, 1, true);
  EXPECT_EQ(counts(), (std::vector<int>{2, 3, 2, 1}));
  // IsFuzzy tells the flag as it is now, FuzzyInFile as it was read.
  EXPECT_TRUE(states.IsFuzzy(*c, 1));
  EXPECT_FALSE(states.FuzzyInFile(1));

  // A kept entry's flag cannot be turned: saving would not write it.
  EXPECT_THROW(states.SetFuzzy(*c, 6, false), std::invalid_argument);
  // The refused call must leave the counts as they were.
  EXPECT_EQ(counts(), (std::vector<int>{2, 3, 2, 1}));
}

TEST(EntryStateTest, AnEmptyCatalogHasNoStates) {
  const Catalog empty;
  const EntryStates states(empty);
  EXPECT_EQ(states.size(), 0);
  // Here -1 has two meanings: as an argument no current entry, as a result no entry found.
  EXPECT_EQ(states.NextNeedingWork(-1, true), -1);
}

TEST(EntryStateTest, NextNeedingWorkGoesRoundBothWays) {
  TempDir dir;
  auto c = LoadText(dir, kStates);
  // Needing work: 2, 3 (untranslated), 4, 5 (fuzzy).
  const EntryStates states(*c);
  struct Case {
    int from;
    bool forward;
    int expected;
  };
  // The search starts beside the given slot, not on it, so 2 forward gives 3. From 5 forward it
  // passes the kept slot 6 and the translated 7, 0 and 1 before it reaches 2. Without a current
  // entry, -1, it begins at the first slot going forward and at the last going back.
  const Case cases[] = {
      {0, true, 2},  {2, true, 3},  {5, true, 2},  {7, true, 2},   {-1, true, 2},
      {0, false, 5}, {3, false, 2}, {2, false, 5}, {-1, false, 5}, {6, false, 5},
  };
  for (const Case& k : cases)
    EXPECT_EQ(states.NextNeedingWork(k.from, k.forward), k.expected)
        << "from " << k.from << (k.forward ? " forward" : " back");
}

TEST(EntryStateTest, NoWorkLeftGivesNone) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(5));
  EntryStates states(*c);
  EXPECT_EQ(states.NextNeedingWork(2, true), -1);
  EXPECT_EQ(states.NextNeedingWork(2, false), -1);
  // The only entry needing work is found from itself, going round.
  states.SetFuzzy(*c, 3, true);
  EXPECT_EQ(states.NextNeedingWork(3, true), 3);
  EXPECT_EQ(states.NextNeedingWork(3, false), 3);
}

TEST(EntryLinesTest, ReadsCommentsContextAndFlags) {
  struct Case {
    const char* name;
    std::string entry;
    // The comment lines in file order, without indentation and line ending; reference lines are
    // not among them.
    std::vector<std::string> comments;
    // The pieces joined by CR LF, so that their borders show: the pieces "", "a" and "b" give a
    // leading break before a.
    std::string msgctxt;
    std::vector<std::string> flags;
    bool fuzzy;
  };
  const std::vector<Case> cases = {
      {"plain", "#: a:1\nmsgid \"x\"\nmsgstr \"\"\n", {}, "", {}, false},
      {"every kind",
       "# translator\r\n#. extracted\r\n#: a:1\r\n#, fuzzy, c-format\r\n#| msgid \"old\"\r\n"
       "msgctxt \"menu\"\r\nmsgid \"x\"\r\nmsgstr \"\"\r\n",
       {"# translator", "#. extracted", "#, fuzzy, c-format", "#| msgid \"old\""},
       "menu",
       {"fuzzy", "c-format"},
       true},
      {"compact and spaced flags",
       "#: a:1\n  #,c-format,\tfuzzy ,\nmsgid \"x\"\n",
       {"#,c-format,\tfuzzy ,"},
       "",
       {"c-format", "fuzzy"},
       true},
      {"two flag lines: gettext reads the last",
       "#: a:1\n#, fuzzy\n#, no-wrap\nmsgid \"x\"\n",
       {"#, fuzzy", "#, no-wrap"},
       "",
       {"no-wrap"},
       false},
      {"a flag line indented by a tab",
       "#: a:1\n\t#, fuzzy\nmsgid \"x\"\n",
       {"#, fuzzy"},
       "",
       {"fuzzy"},
       true},
      {"fuzzy only inside a word",
       "#: a:1\n#, fuzzyish\n# fuzzy\nmsgid \"x\"\n",
       {"#, fuzzyish", "# fuzzy"},
       "",
       {"fuzzyish"},
       false},
      {"context of two lines",
       "#: a:1\nmsgctxt \"\"\n\"a\"\n\"b\"\nmsgid \"x\"\n",
       {},
       "\r\na\r\nb",
       {},
       false},
      {"Arabic comment",
       "#: a:1\n# \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\nmsgid \"x\"\n",
       {"# \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a"},
       "",
       {},
       false},
  };
  for (const Case& k : cases) {
    Catalog c;
    PotMod::ReadPo(k.entry, c);
    // The texts have no header entry, so record 0 is the entry under test.
    const PoRecord& record = c.Record(0);
    std::vector<std::string> comments;
    ForEachNote(c.PoText, record.comments,
                [&](std::string_view line) { comments.emplace_back(line); });
    EXPECT_EQ(comments, k.comments) << k.name;
    EXPECT_EQ(JoinedPieces(c.PoText, record.msgctxt, "\r\n"), k.msgctxt) << k.name;
    // Presence is derived from the expected text, so a row with an empty but present msgctxt would
    // need a field of its own.
    EXPECT_EQ(record.has_msgctxt, !k.msgctxt.empty()) << k.name;
    // The record holds a single flag line, the last one, while all of them remain among the
    // comments.
    EXPECT_EQ(FlagsOfLine(record.flags.Of(c.PoText)), k.flags) << k.name;
    EXPECT_EQ(record.fuzzy, k.fuzzy) << k.name;
  }
}

TEST(EntryLinesTest, RecordsFollowGettextsEntries) {
  // Comment lines right above the first reference line belong to entry 0;
  // blank lines end no entry, a keyword after a value begins the next one.
  const std::string text =
      "msgid \"\"\nmsgstr \"\"\n\n#. first\n#: a:1\nmsgid \"a\"\nmsgstr \"\"\n\n\n  \n"
      "#: a:2\nmsgid \"b\"\n\t\n\nmsgstr \"\"\nmsgid \"c\"\nmsgstr \"\"\n\n"
      "#~ msgid \"d\"\n#~ msgstr \"\"";
  Catalog c;
  PotMod::ReadPo(text, c);
  const PoLayout& layout = c.Layout();
  // Five records but three slots: the header and the obsolete entry have records without being
  // listed.
  ASSERT_EQ(layout.records.size(), 5u);
  ASSERT_EQ(c.EntryCount(), 3);
  EXPECT_EQ(layout.header_record, 0);
  EXPECT_EQ(c.ObsoleteCount(), 1);
  // Cuts a record's span out of the input itself, so the checks below pin the exact bytes. Blank
  // lines between entries belong to no record, those inside an entry, as in b, stay part of it.
  auto slice = [&](std::size_t r) { return layout.records[r].entry.Of(text); };
  EXPECT_EQ(slice(0), "msgid \"\"\nmsgstr \"\"\n");
  EXPECT_EQ(slice(1), "#. first\n#: a:1\nmsgid \"a\"\nmsgstr \"\"\n");
  EXPECT_EQ(slice(2), "#: a:2\nmsgid \"b\"\n\t\n\nmsgstr \"\"\n");
  EXPECT_EQ(slice(3), "msgid \"c\"\nmsgstr \"\"\n");
  EXPECT_EQ(slice(4), "#~ msgid \"d\"\n#~ msgstr \"\"");
  EXPECT_EQ(c.MsgIds, (CatalogTable{"a", "b", "c"}));
  EXPECT_EQ(c.HeaderLines, (CatalogTable{"msgid \"\"", "msgstr \"\""}));
  // A file with nothing but a header is refused.
  EXPECT_THROW(PotMod::ReadPo("msgid \"\"\nmsgstr \"\"\n", c), NoEntries);
}

// The flag line of each entry, and whether gettext takes the entry as fuzzy:
// it ends a flag at white space as at a comma.
TEST(EntryStateTest, ReadsFlagsAsGettextSplitsThem) {
  struct Case {
    const char* flags;
    bool fuzzy;
  };
  const std::vector<Case> cases = {
      {"#, fuzzy", true},           {"#,fuzzy", true},
      {"#, fuzzy c-format", true},  {"#, c-format fuzzy", true},
      {"#,fuzzy\tno-wrap", true},   {"#, c-format,  fuzzy ,no-wrap", true},
      {"#, fuzzy-ish", false},      {"#, c-format no-wrap", false},
      {"#, not fuzzy-free", false},
  };
  std::string text = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  // Every entry has a value, so its state depends on the flag line alone: fuzzy or translated.
  for (std::size_t i = 0; i < cases.size(); ++i)
    text += "\n#: a.c:" + std::to_string(i) + "\n" + cases[i].flags + "\nmsgid \"id " +
            std::to_string(i) + "\"\nmsgstr \"done\"\n";
  TempDir dir;
  auto c = LoadText(dir, text);
  const EntryStates states(*c);
  ASSERT_EQ(states.size(), static_cast<int>(cases.size()));

  QProcess msgattrib;
  // Reads the same in.po that was loaded above, so both readings are of one file.
  msgattrib.start("msgattrib", {"--only-fuzzy", QString::fromStdString(dir.File("in.po"))});
  ASSERT_TRUE(msgattrib.waitForFinished(30000));
  const std::string fuzzy_by_gettext = msgattrib.readAllStandardOutput().toStdString();
  // The table is first held against gettext, then our states against the table. The closing quote
  // in the search text keeps "id 1" from matching a longer number such as "id 10".
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].flags);
    const bool gettext_fuzzy =
        fuzzy_by_gettext.find("msgid \"id " + std::to_string(i) + "\"") != std::string::npos;
    EXPECT_EQ(gettext_fuzzy, cases[i].fuzzy);
    EXPECT_EQ(StateName(states.At(static_cast<int>(i))),
              std::string(cases[i].fuzzy ? "fuzzy" : "translated"));
  }
}

}  // namespace
