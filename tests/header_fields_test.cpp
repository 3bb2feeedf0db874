// The rewriting of a header's fields on the shapes headers come in: each
// case gives the value after "msgstr" as the file holds it and the value
// that must come out, byte for byte.

#include "2_po_format/header_fields.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// The edit most cases share. The last member, only_when_missing, is false, so a present field is
// replaced and a missing one is added.
const std::vector<HeaderFieldEdit> kTranslator = {{"Last-Translator", "Ann <a@b.c>", false}};

// The value starts right after the keyword, so its leading space, quotes and inner line ends all
// belong to it and are compared too.
struct ShapeCase {
  const char* name;
  std::string value;
  std::vector<HeaderFieldEdit> edits;
  // Ends the lines that the rewrite itself adds; line ends already in the value stay as they are.
  std::string line_end;
  std::string expected;  // the new value; the old one when nothing is written
  // Names in the order of the edits, not of the header, and once for a field with several copies.
  // Empty when the value already reads as asked.
  std::vector<std::string> written;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// type. A failure then shows the case's name.
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class HeaderShapes : public testing::TestWithParam<ShapeCase> {};

// The three outcomes are kept apart: refused speaks for the whole header, skipped for single
// edits, and written for fields that changed. These cases must neither refuse nor skip.
TEST_P(HeaderShapes, RewriteOnlyTheFieldsAsked) {
  const ShapeCase& c = GetParam();
  const RewrittenHeader result = RewriteHeaderFields(c.value, c.line_end, c.edits);
  EXPECT_EQ(result.refused, "");
  EXPECT_EQ(result.value, c.expected);
  EXPECT_EQ(result.written, c.written);
  EXPECT_TRUE(result.skipped.empty());
}

// A field inside one piece is replaced in place, and its neighbours keep sharing that piece. A
// field that spans pieces gets a piece of its own: "A: 1\nLast-Trans" and "lator: Old\nB: 2\n"
// come out as three pieces, since A and B must stay outside the new one. A missing field goes
// after the last piece. The case names become test names, so they have to be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderShapes,
    testing::Values(
        ShapeCase{"field_on_its_own_line",
                  " \"\"\n\"Project-Id-Version: x\\n\"\n\"Last-Translator: Old <o@o>\\n\"\n"
                  "\"Language: ar\\n\"",
                  kTranslator,
                  "\n",
                  " \"\"\n\"Project-Id-Version: x\\n\"\n\"Last-Translator: Ann <a@b.c>\\n\"\n"
                  "\"Language: ar\\n\"",
                  {"Last-Translator"}},
        ShapeCase{"field_among_others_in_one_piece",
                  " \"Project-Id-Version: x\\nLast-Translator: Old\\nLanguage: ar\\n\"",
                  kTranslator,
                  "\n",
                  " \"Project-Id-Version: x\\nLast-Translator: Ann <a@b.c>\\nLanguage: ar\\n\"",
                  {"Last-Translator"}},
        ShapeCase{"field_split_across_pieces_becomes_one",
                  " \"\"\r\n\"Last-Translator: Old \"\r\n\"<o@o>\\n\"\r\n\"Language: ar\\n\"",
                  kTranslator,
                  "\r\n",
                  " \"\"\r\n\"Last-Translator: Ann <a@b.c>\\n\"\r\n\"Language: ar\\n\"",
                  {"Last-Translator"}},
        ShapeCase{"split_field_sharing_its_pieces_keeps_the_others_apart",
                  " \"A: 1\\nLast-Trans\"\n\"lator: Old\\nB: 2\\n\"",
                  kTranslator,
                  "\n",
                  " \"A: 1\\n\"\n\"Last-Translator: Ann <a@b.c>\\n\"\n\"B: 2\\n\"",
                  {"Last-Translator"}},
        ShapeCase{"missing_field_added_after_the_last",
                  " \"\"\r\n\"Language: ar\\n\"\r\n\"X-Generator: y\\n\"",
                  kTranslator,
                  "\r\n",
                  " \"\"\r\n\"Language: ar\\n\"\r\n\"X-Generator: y\\n\"\r\n"
                  "\"Last-Translator: Ann <a@b.c>\\n\"",
                  {"Last-Translator"}},
        ShapeCase{"missing_field_takes_the_last_pieces_indentation",
                  " \"\"\n\t\"Language: ar\\n\"",
                  kTranslator,
                  "\n",
                  " \"\"\n\t\"Language: ar\\n\"\n\t\"Last-Translator: Ann <a@b.c>\\n\"",
                  {"Last-Translator"}},
        ShapeCase{"last_line_without_its_line_feed_gets_one",
                  " \"Language: ar\"",
                  kTranslator,
                  "\n",
                  " \"Language: ar\\n\"\n\"Last-Translator: Ann <a@b.c>\\n\"",
                  {"Last-Translator"}},
        ShapeCase{"empty_header",
                  " \"\"",
                  kTranslator,
                  "\n",
                  " \"\"\n\"Last-Translator: Ann <a@b.c>\\n\"",
                  {"Last-Translator"}},
        ShapeCase{"present_field_kept_when_only_missing_ones_are_added",
                  " \"MIME-Version: 1.0\\n\"",
                  {{"MIME-Version", "2.0", true}},
                  "\n",
                  " \"MIME-Version: 1.0\\n\"",
                  {}},
        ShapeCase{"field_already_as_asked_is_no_change",
                  " \"Last-Translator: Ann <a@b.c>\\n\"",
                  kTranslator,
                  "\n",
                  " \"Last-Translator: Ann <a@b.c>\\n\"",
                  {}},
        ShapeCase{"every_copy_of_a_field_is_rewritten",
                  " \"Last-Translator: A\\nLast-Translator: B\\n\"",
                  kTranslator,
                  "\n",
                  " \"Last-Translator: Ann <a@b.c>\\nLast-Translator: Ann <a@b.c>\\n\"",
                  {"Last-Translator"}},
        ShapeCase{"name_is_matched_with_its_letter_case",
                  " \"last-translator: A\\n\"",
                  kTranslator,
                  "\n",
                  " \"last-translator: A\\n\"\n\"Last-Translator: Ann <a@b.c>\\n\"",
                  {"Last-Translator"}},
        ShapeCase{"quotes_and_backslashes_in_a_value_are_escaped",
                  " \"\"",
                  {{"Last-Translator", "A \"B\" \\ C\tD", false}},
                  "\n",
                  " \"\"\n\"Last-Translator: A \\\"B\\\" \\\\ C\\tD\\n\"",
                  {"Last-Translator"}},
        ShapeCase{"escapes_in_other_lines_stay_as_written",
                  " \"X-Note: \\\"q\\\" \\\\ \\t\\n\"\n\"Last-Translator: A\\n\"",
                  kTranslator,
                  "\n",
                  " \"X-Note: \\\"q\\\" \\\\ \\t\\n\"\n\"Last-Translator: Ann <a@b.c>\\n\"",
                  {"Last-Translator"}},
        ShapeCase{"blank_lines_and_form_feeds_between_pieces",
                  " \"\"\n\n\f\"Last-Translator: A\\n\"  \n\"Language: ar\\n\"",
                  kTranslator,
                  "\n",
                  " \"\"\n\n\f\"Last-Translator: Ann <a@b.c>\\n\"  \n\"Language: ar\\n\"",
                  {"Last-Translator"}},
        ShapeCase{"several_fields_replaced_and_added_in_order",
                  " \"\"\n\"PO-Revision-Date: old\\n\"\n\"Language-Team: T\\n\"",
                  {{"PO-Revision-Date", "2026-12-25 23:40+0100", false},
                   {"Last-Translator", "Ann", false},
                   {"Language-Team", "Arabic", false},
                   {"MIME-Version", "1.0", true}},
                  "\n",
                  " \"\"\n\"PO-Revision-Date: 2026-12-25 23:40+0100\\n\"\n\"Language-Team: "
                  "Arabic\\n\"\n\"Last-Translator: Ann\\n\"\n\"MIME-Version: 1.0\\n\"",
                  {"PO-Revision-Date", "Last-Translator", "Language-Team", "MIME-Version"}}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// Needs no expected value, because a refused header must come back byte for byte.
struct RefusedCase {
  const char* name;
  std::string value;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class OddHeaders : public testing::TestWithParam<RefusedCase> {};

// Only the presence of a reason is checked, not its wording, so messages can change freely.
TEST_P(OddHeaders, AreLeftAloneWithAReason) {
  const RewrittenHeader result = RewriteHeaderFields(GetParam().value, "\n", kTranslator);
  EXPECT_NE(result.refused, "");
  EXPECT_EQ(result.value, GetParam().value);
  EXPECT_TRUE(result.written.empty());
}

// White space between pieces is accepted elsewhere, but a comment or loose text there is refused.
// The last case has no quoted string at all, unlike the empty string "", which counts as an empty
// header and can take new fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, OddHeaders,
    testing::Values(RefusedCase{"unclosed_piece", " \"Last-Translator: A\\n"},
                    RefusedCase{"piece_closed_on_the_next_line", " \"Last-Translator: A\n\""},
                    RefusedCase{"text_outside_quotes", " \"A: 1\\n\" junk \"B: 2\\n\""},
                    RefusedCase{"comment_between_pieces", " \"A: 1\\n\"\n# note\n\"B: 2\\n\""},
                    RefusedCase{"octal_escape", " \"A: \\101\\n\""}, RefusedCase{"no_piece", " "}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// One unusable edit is dropped by itself, where an odd header stops all of them.
TEST(HeaderFieldEdits, ValueThatCannotBeQuotedIsSkippedAndTheRestWritten) {
  const std::string value = " \"\"\n\"Last-Translator: A\\n\"";
  // A line feed inside the value would end the field early and make "B" a header line of its own.
  const RewrittenHeader line_break =
      RewriteHeaderFields(value, "\n", {{"Last-Translator", "A\nB", false}, {"X-Y", "z", false}});
  // The old translator "A" stays, and X-Y is added after it as if it had been the only edit.
  EXPECT_EQ(line_break.value, value + "\n\"X-Y: z\\n\"");
  ASSERT_EQ(line_break.skipped.size(), 1u);
  // rfind with position 0 tests the start alone: the message must name the field, and the rest of
  // it is left open.
  EXPECT_EQ(line_break.skipped[0].rfind("Last-Translator: ", 0), 0u);

  // Shift_JIS 表 is 95 5C: the header is read byte by byte, so its trail byte
  // would be taken for an escape.
  const RewrittenHeader shift_jis = RewriteHeaderFields(
      value, "\n", {{"Last-Translator", "\x95\x5C", false}}, DoubleByte::kShiftJis);
  // The only edit was skipped, so nothing at all may differ.
  EXPECT_EQ(shift_jis.value, value);
  EXPECT_EQ(shift_jis.skipped.size(), 1u);
  EXPECT_TRUE(shift_jis.written.empty());
}

// HeaderField takes decoded text with real line feeds, not the quoted pieces that
// RewriteHeaderFields works on.
TEST(HeaderFieldEdits, FieldIsFoundByItsNameAtTheStartOfALine) {
  // The last line has neither a space after its colon nor a line feed at its end, and must still
  // give "ar".
  const std::string header =
      "Project-Id-Version: x\nContent-Type: text/plain; charset=CHARSET\n"
      "X-Content-Type: no\nLanguage:ar";
  EXPECT_EQ(HeaderField(header, "Content-Type"), "text/plain; charset=CHARSET");
  EXPECT_EQ(HeaderField(header, "Language"), "ar");
  // "Type" ends two of the names here, so a plain search for "Type:" would wrongly find a field.
  EXPECT_EQ(HeaderField(header, "Type"), std::nullopt);
  EXPECT_EQ(HeaderField(header, "Last-Translator"), std::nullopt);
}

}  // namespace

namespace {

// However a header's text is cut into quoted pieces (within a field, at its
// "\n", beside an escape) and whatever white space stands between them, the
// fields asked for read as asked and every other line as it did.
TEST(HeaderFieldEdits, AnyCuttingIntoPiecesRewritesTheFieldsAlone) {
  // Quotes, a backslash and a trailing tab bring in every escape the units below produce, and the
  // second colon in X-Note must stay part of its value.
  const std::vector<std::string> lines = {"Project-Id-Version: demo 1.0",
                                          "PO-Revision-Date: 2020-01-01 00:00+0000",
                                          "Last-Translator: Old \"quoted\" <o@o>",
                                          "Language-Team: Team\\Tab\t",
                                          "Language: ar",
                                          "X-Note: a: b"};
  // The first three replace present fields. MIME-Version is missing and gets added, while Language
  // is present, so its "fr" must not replace "ar".
  const std::vector<HeaderFieldEdit> edits = {{"PO-Revision-Date", "2026-12-25 23:40+0100", false},
                                              {"Last-Translator", "Ann <a@b.c>", false},
                                              {"Language-Team", "Arabic", false},
                                              {"MIME-Version", "1.0", true},
                                              {"Language", "fr", true}};
  // Built from the plain lines without the code under test, so that it is an independent measure.
  std::string expected;
  for (const std::string& line : lines) {
    std::string text = line;
    // The colon is part of the prefix, so a name cannot match a longer one that begins with it, as
    // Language does Language-Team.
    for (const HeaderFieldEdit& edit : edits)
      if (!edit.only_when_missing && line.rfind(edit.name + ":", 0) == 0)
        text = edit.name + ": " + edit.value;
    expected += text + "\n";
  }
  expected += "MIME-Version: 1.0\n";

  // The escaped text as units that a cut may not split.
  std::vector<std::string> units;
  // An escape is one unit of two characters. A cut between them would leave a backslash before the
  // closing quote, which would then be escaped and no longer close the piece.
  for (const std::string& line : lines) {
    for (const char c : line)
      units.push_back(c == '"'    ? "\\\""
                      : c == '\\' ? "\\\\"
                      : c == '\t' ? "\\t"
                                  : std::string(1, c));
    units.emplace_back("\\n");
  }
  // Each separator holds a line feed, so two pieces never share a line.
  const std::vector<std::string> between = {"\n", "\r\n", "\n\t", "\n\n", " \n  ", "\f\n"};
  // The fixed seed and the plain remainder give the same 2000 values on every run, since the
  // standard defines the output of mt19937; a failure can be repeated.
  std::mt19937 random(24);
  for (int round = 0; round < 2000; ++round) {
    std::string value = " \"";
    for (const std::string& unit : units) {
      // Closes the piece and opens the next before about one unit in seven. A cut before the first
      // unit leaves an empty first piece, the usual shape of a header.
      if (random() % 7 == 0) value += "\"" + between[random() % between.size()] + "\"";
      value += unit;
    }
    value += "\"";
    // The line end passed may differ from those between the pieces, which does not matter here
    // because only decoded text is compared.
    const RewrittenHeader result = RewriteHeaderFields(value, "\n", edits);
    ASSERT_EQ(result.refused, "") << value;
    // The layout of the pieces depends on the random cuts, so the result is decoded first. This
    // also shows that it is still well formed.
    ASSERT_EQ(DecodeHeaderValue(result.value), expected) << value;
    // Language is absent from the list, as it was present and asked for only when missing.
    ASSERT_EQ(result.written, (std::vector<std::string>{"PO-Revision-Date", "Last-Translator",
                                                        "Language-Team", "MIME-Version"}))
        << value;
  }
}

}  // namespace
