// Reading the forms of one plural entry, deciding whether saving can write it,
// and the bytes a save writes for changed and filled-in forms.
#include "3_catalog/plural_forms.h"
#include "3_catalog/plural_writer.h"
#include "3_catalog/pot_mod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks plural entries at two levels. Single entries go through ReadPluralEntry, which gives the
// forms, their byte spans and whether a save can write the entry. Whole texts go through Fixture,
// which reads them into PluralForms, takes stores and applies the resulting replacements to the
// original text. The two levels depend on each other: an entry refused at reading must come out of
// a save unchanged, and what a save writes must keep to the index order that reading asks for.
PluralEntry ReadWhole(const std::string& entry) { return ReadPluralEntry(entry); }

TEST(PluralEntry, ReadsEachFormWithItsIndexAndSpan) {
  const std::string entry =
      "#. extracted\n#: src/a.c:1\n#, c-format\nmsgctxt \"menu\"\nmsgid \"%d file\"\n"
      "msgid_plural \"\"\n\"%d \"\n\"files\"\nmsgstr[0] \"one %d\"\nmsgstr[1] \"\"\n\"two\"\n"
      "\"lines\"\nmsgstr[2] \"many\"\n# a comment after the value\n";
  const PluralEntry read = ReadWhole(entry);
  EXPECT_TRUE(read.writable) << read.kept_because;
  EXPECT_EQ(read.msgid, "%d file");
  // Pieces of a continued value are joined with CR LF even though the file uses LF. The empty
  // first piece is why the text starts with a line break.
  EXPECT_EQ(read.msgid_plural, "\r\n%d \r\nfiles");
  ASSERT_EQ(read.read.size(), 3u);
  EXPECT_EQ(read.forms, (std::vector<std::string>{"one %d", "\r\ntwo\r\nlines", "many"}));
  for (int i = 0; i < 3; ++i) {
    const PluralFormSpan& form = read.read[static_cast<std::size_t>(i)];
    EXPECT_EQ(form.index, i);
    EXPECT_FALSE(form.crlf);
    const std::string keyword = "msgstr[" + std::to_string(i) + "]";
    // keyword_end is the offset just past the closing bracket, and value_end the one just past the
    // last closing quote.
    EXPECT_EQ(entry.substr(form.keyword_end - keyword.size(), keyword.size()), keyword);
    EXPECT_EQ(entry[form.value_end - 1], '"');
  }
  // The span takes in the space after the keyword and all continuation lines, but not the final
  // line end. Replacing it therefore leaves no piece of the old value behind.
  EXPECT_EQ(
      entry.substr(read.read[1].keyword_end, read.read[1].value_end - read.read[1].keyword_end),
      " \"\"\n\"two\"\n\"lines\"");
}

TEST(PluralEntry, KeepsEveryEntrySavingCannotWriteSafely) {
  struct Case {
    const char* name;
    std::string entry;
    bool writable;
  };
  const std::string head = "#: a.c:1\nmsgid \"f\"\nmsgid_plural \"fs\"\n";
  // Indices must run 0, 1, 2 in file order with none left out or repeated, and each quoted piece
  // must close at its end. In "a\"b\\" the last two backslashes form a pair, so the final quote
  // closes the value; in "a\" that quote is escaped and the piece stays open. Blank lines and tabs
  // between forms are accepted, while a comment between two forms is not.
  const Case cases[] = {
      {"two forms", head + "msgstr[0] \"a\"\nmsgstr[1] \"b\"\n", true},
      {"CR LF", "#: a.c:1\r\nmsgid \"f\"\r\nmsgid_plural \"fs\"\r\nmsgstr[0] \"a\"\r\n", true},
      {"no final line end", head + "msgstr[0] \"a\"", true},
      {"escaped quote and backslash", head + "msgstr[0] \"a\\\"b\\\\\"\n", true},
      {"a tab-indented quoted line", head + "msgstr[0] \"a\"\n\t\"b\"\n", true},
      {"a quoted piece too short", head + "msgstr[0] \"a\"\n\"\n", false},
      {"a gap in the indices", head + "msgstr[0] \"a\"\nmsgstr[2] \"c\"\n", false},
      {"indices out of order", head + "msgstr[1] \"b\"\nmsgstr[0] \"a\"\n", false},
      {"an index twice", head + "msgstr[0] \"a\"\nmsgstr[0] \"b\"\n", false},
      {"no msgstr[0]", head, false},
      {"plain msgstr mixed in", head + "msgstr[0] \"a\"\nmsgstr \"b\"\n", false},
      {"plain msgstr first", head + "msgstr \"b\"\nmsgstr[0] \"a\"\n", false},
      {"forms without msgid_plural", "#: a.c:1\nmsgid \"f\"\nmsgstr[0] \"a\"\n", false},
      {"two msgid_plural lines", head + "msgid_plural \"x\"\nmsgstr[0] \"a\"\n", false},
      {"msgid_plural before msgid", "#: a.c:1\nmsgid_plural \"fs\"\nmsgid \"f\"\nmsgstr[0] \"a\"\n",
       false},
      {"unescaped quote", head + "msgstr[0] \"a\"b\"\n", false},
      {"text after the quote", head + "msgstr[0] \"a\" x\n", false},
      {"tab before the quote", head + "msgstr[0]\t\"a\"\n", true},
      {"no space before the quote", head + "msgstr[0]\"a\"\n", true},
      {"non-canonical continuation", head + "msgstr[0] \"\"\n\"a\\\"\n", false},
      {"keyword in capitals", head + "MSGSTR[0] \"a\"\n", false},
      {"msgid_plural in capitals", "#: a.c:1\nmsgid \"f\"\nMsgid_Plural \"fs\"\nmsgstr[0] \"a\"\n",
       false},
      {"space inside the brackets", head + "msgstr[ 0] \"a\"\n", true},
      {"no index", head + "msgstr[] \"a\"\n", false},
      {"index past 99", head + "msgstr[100] \"a\"\n", false},
      {"a huge index", head + "msgstr[99999999999999999999] \"a\"\n", false},
      {"comment between forms", head + "msgstr[0] \"a\"\n# note\nmsgstr[1] \"b\"\n", false},
      {"a tab-indented form", head + "msgstr[0] \"a\"\n\tmsgstr[1] \"b\"\n", true},
      {"a blank line between forms", head + "msgstr[0] \"a\"\n\nmsgstr[1] \"b\"\n", true},
      {"a stray line", head + "msgstr[0] \"a\"\n\tmsgstr\n", false},
      {"comment then a form", head + "msgstr[0] \"a\"\n#, fuzzy\nmsgstr[1] \"b\"\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PluralEntry read = ReadWhole(c.entry);
    EXPECT_EQ(read.writable, c.writable) << read.kept_because;
    // A reason is given exactly when the entry cannot be written.
    EXPECT_EQ(read.kept_because.empty(), c.writable);
  }
  EXPECT_NE(ReadWhole(head + "msgstr[0] \"a\"\nmsgstr[2] \"c\"\n").kept_because.find("order"),
            std::string::npos);
}

// A catalog text of a header and `entries`, each listed as one range.
struct Fixture {
  std::string text;
  PluralForms forms;

  Fixture(const std::string& header, const std::vector<std::string>& entries,
          const std::string& eol = "\n") {
    text = "msgid \"\"" + eol + "msgstr \"\"" + eol;
    // The extra line end puts a blank line before each entry, which the expected texts further
    // down count on.
    for (const std::string& entry : entries) text += eol + entry;
    Catalog catalog;
    PotMod::ReadPo(text, catalog);
    // The rule comes from `header` in place of the empty one written.
    PoLayout layout = catalog.Layout();
    // Only the layout gets the new header. The text keeps its empty one, so saved results carry no
    // Plural-Forms line.
    layout.header = header;
    forms.Read(text, layout);
  }

  // Applies the changes to a copy, so text stays as it was read and can still be used for offsets.
  std::string Saved() const {
    std::vector<Replacement> changes;
    AddPluralChanges(forms, changes);
    return ApplyReplacements(text, changes);
  }
};

// Gives 3 forms: 21 takes form 0, 22 takes form 1, and 5, 11 and 12 take form 2. Entries with
// fewer forms can thus be filled up to index 2.
const char kRussian[] =
    "Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 "
    "|| n%100>=20) ? 1 : 2);\n";

TEST(PluralForms, WritesChangedAndFilledFormsOnly) {
  struct Case {
    const char* name;
    std::string eol;
    std::string entry;
    std::vector<std::pair<int, std::string>> stores;
    std::string expected_entry;
  };
  const auto lines = [](std::initializer_list<std::string> parts, const std::string& eol) {
    std::string out;
    for (const std::string& part : parts) out += part + eol;
    return out;
  };
  std::vector<Case> cases;
  // Every case runs with both line ends, since replaced and added lines must use the one of the
  // file.
  for (const std::string eol : {"\n", "\r\n"}) {
    const std::string head = lines({"#: a.c:1", "msgid \"file\"", "msgid_plural \"files\""}, eol);
    // The two spaces before "b" are deliberate: they survive as long as form 1 is not changed, and
    // a rewritten form gets a single space.
    const std::string two = head + lines({"msgstr[0] \"a\"", "msgstr[1]  \"b\""}, eol);
    cases.push_back({"no edit", eol, two, {}, two});
    cases.push_back({"same text again", eol, two, {{0, "a"}, {1, "b"}}, two});
    cases.push_back({"first form",
                     eol,
                     two,
                     {{0, "x"}},
                     head + lines({"msgstr[0] \"x\"", "msgstr[1]  \"b\""}, eol)});
    // The stored text splits at CR LF into two quoted pieces, the first on the keyword's own line.
    // The quote and the backslash are each escaped in the second.
    cases.push_back({"two lines, a quote and a backslash",
                     eol,
                     two,
                     {{1, "y\r\n\"z\\"}},
                     head + lines({"msgstr[0] \"a\"", "msgstr[1] \"y\"", "\"\\\"z\\\\\""}, eol)});
    cases.push_back(
        {"fill in the missing form", eol, two, {{2, "c"}}, two + lines({"msgstr[2] \"c\""}, eol)});
    // The replaced value of form 1 ends where the new form 2 begins, so the two changes must come
    // out in this order.
    cases.push_back(
        {"edit the last form and fill in",
         eol,
         two,
         {{1, "B"}, {2, "c\r\nd"}},
         head + lines({"msgstr[0] \"a\"", "msgstr[1] \"B\"", "msgstr[2] \"c\"", "\"d\""}, eol)});
    // A form missing from the file already reads as empty, so storing an empty text adds no line.
    cases.push_back({"filled in empty is no change", eol, two, {{2, ""}}, two});
    const std::string one = head + lines({"msgstr[0] \"\""}, eol);
    // Form 1 was not stored, yet it is written empty. Indices 0, 2 would make the entry one that a
    // save refuses the next time it is read.
    cases.push_back({"a later form fills the ones below",
                     eol,
                     one,
                     {{2, "c"}},
                     one + lines({"msgstr[1] \"\"", "msgstr[2] \"c\""}, eol)});
    const std::string tail = two + lines({"# kept after the value"}, eol);
    // The new form goes straight after the last value. Below the comment it would leave a comment
    // between two forms, which reading refuses.
    cases.push_back({"comment after the last form",
                     eol,
                     tail,
                     {{2, "c"}},
                     two + lines({"msgstr[2] \"c\"", "# kept after the value"}, eol)});
    const std::string multi =
        head + lines({"msgstr[0] \"\"", "\"a\"", "\"b\"", "msgstr[1] \"c\""}, eol);
    cases.push_back({"multi-line value replaced",
                     eol,
                     multi,
                     {{0, "z"}},
                     head + lines({"msgstr[0] \"z\"", "msgstr[1] \"c\""}, eol)});
    const std::string gap = head + lines({"msgstr[0] \"a\"", "msgstr[2] \"c\""}, eol);
    // Stores into such an entry are accepted, but none of them reaches the text.
    cases.push_back({"read-only entry", eol, gap, {{0, "x"}, {1, "y"}}, gap});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.eol == "\n" ? " (LF)" : " (CR LF)"));
    // The same entry stands twice and only slot 0 is edited, so a change landing at a wrong offset
    // shows in the second copy.
    Fixture f(kRussian, {c.entry, c.entry}, c.eol);
    for (const auto& [form, text] : c.stores) f.forms.Store(0, form, text);
    const std::string prefix = "msgid \"\"" + c.eol + "msgstr \"\"" + c.eol + c.eol;
    EXPECT_EQ(f.Saved(), prefix + c.expected_entry + c.eol + c.entry);
  }
}

TEST(PluralForms, TheLastLineWithoutLineEndTakesTheOneBefore) {
  Fixture f(kRussian, {"#: a.c:1\r\nmsgid \"f\"\r\nmsgid_plural \"fs\"\r\nmsgstr[0] \"a\""},
            "\r\n");
  f.forms.Store(0, 0, "x\r\ny");
  f.forms.Store(0, 1, "b");
  // Nothing before the first form changes, so its offset in the original text holds for the saved
  // one too. The added form is parted from form 0 by CR LF, and the text still ends without a line
  // end.
  EXPECT_EQ(f.Saved().substr(f.text.find("msgstr[0]")),
            "msgstr[0] \"x\"\r\n\"y\"\r\nmsgstr[1] \"b\"");
}

TEST(PluralForms, CountsFormsByTheRuleAndTheFile) {
  const std::string head = "#: a.c:1\nmsgid \"f\"\nmsgid_plural \"fs\"\n";
  Fixture f(kRussian,
            {head + "msgstr[0] \"a\"\nmsgstr[1] \"b\"\nmsgstr[2] \"c\"\n",
             head + "msgstr[0] \"a\"\nmsgstr[1] \"b\"\n",
             head + "msgstr[0] \"a\"\nmsgstr[1] \"b\"\nmsgstr[2] \"c\"\nmsgstr[3] \"d\"\n",
             "#: a.c:2\nmsgid \"plain\"\nmsgstr \"p\"\n",
             head + "msgstr[0] \"a\"\nmsgstr[1] \"\"\n"
                    "msgstr[2] \"\"\n\"\"\n"});
  EXPECT_EQ(f.forms.rule().origin, PluralRule::Origin::kHeader);
  // The count is the larger of nplurals and what the file lists: two forms give 3, four give 4,
  // and a plain entry gives 0. The last entry has all three lines but is not full, as its form 2
  // is just two empty pieces.
  const int counts[] = {3, 3, 4, 0, 3};
  const bool full[] = {true, false, true, false, false};
  for (int slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(f.forms.FormCount(slot), counts[slot]);
    EXPECT_EQ(f.forms.AllFormsHoldText(slot), full[slot]);
    EXPECT_EQ(f.forms.Entry(slot) == nullptr, counts[slot] == 0);
  }
  EXPECT_EQ(f.forms.Form(1, 2), "");
  EXPECT_EQ(f.forms.Form(2, 3), "d");
  // Slot 1 has a count of 3, so index 2 is readable though the file lacks it, and 3 is the first
  // one out of range.
  EXPECT_THROW(f.forms.Form(1, 3), std::out_of_range);
  EXPECT_THROW(f.forms.Store(3, 0, "x"), std::out_of_range);
  EXPECT_THROW(f.forms.Form(-1, 0), std::out_of_range);
  EXPECT_THROW(f.forms.Form(99, 0), std::out_of_range);
  f.forms.Store(1, 2, "\r\n");
  EXPECT_FALSE(f.forms.AllFormsHoldText(1));
  f.forms.Store(1, 2, "c");
  EXPECT_TRUE(f.forms.AllFormsHoldText(1));
}

TEST(PluralForms, WithoutAValidRuleTheLongestEntryDecides) {
  const std::string head = "#: a.c:1\nmsgid \"f\"\nmsgid_plural \"fs\"\n";
  Fixture missing("Language: xx\n", {head + "msgstr[0] \"a\"\n",
                                     head + "msgstr[0] \"a\"\nmsgstr[1] \"b\"\nmsgstr[2] \"c\"\n"});
  EXPECT_EQ(missing.forms.rule().forms, 3);
  EXPECT_EQ(missing.forms.FormCount(0), 3);
  EXPECT_EQ(missing.forms.rule().StatusText(),
            "Plural-Forms is missing from the header: 3 forms assumed");
  // With no rule, the longest entry would give 1, but the assumed count is 2. A valid header may
  // still say 1, as the next fixture shows.
  Fixture short_entries("Language: xx\n", {head + "msgstr[0] \"a\"\n"});
  EXPECT_EQ(short_entries.forms.FormCount(0), 2);
  Fixture japanese("Plural-Forms: nplurals=1; plural=0;\n", {head + "msgstr[0] \"a\"\n"});
  EXPECT_EQ(japanese.forms.FormCount(0), 1);
  EXPECT_TRUE(japanese.forms.AllFormsHoldText(0));
}

}  // namespace
