/*
 * Checks how TextPattern finds and replaces text under its match options. Most of the work is in
 * one table: each row runs ReplaceAll, Count and Matches on the same text, so that the three
 * cannot disagree. Separate tests cover IndexIn and ReplacementAt, which handle one match at a
 * time, and the errors of invalid expressions.
 */
#include "4_session/text_pattern.h"

#include <gtest/gtest.h>

namespace {

struct ReplaceCase {
  const char* name;
  const char* text;
  const char* needle;
  MatchOptions options;
  const char* replacement;
  const char* expected;
  int count;
};

// Names the case in test output.
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class TextPatternReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(TextPatternReplace, ReplacesAsGettextJoinsThePieces) {
  const ReplaceCase& c = GetParam();
  const TextPattern pattern(QString::fromUtf8(c.needle), c.options);
  // Starts at -1 so that rows expecting 0 fail if ReplaceAll leaves the count unset.
  int count = -1;
  EXPECT_EQ(pattern.ReplaceAll(QString::fromUtf8(c.text), QString::fromUtf8(c.replacement), &count),
            QString::fromUtf8(c.expected));
  EXPECT_EQ(count, c.count);
  EXPECT_EQ(pattern.Count(QString::fromUtf8(c.text)), c.count);
  EXPECT_EQ(pattern.Matches(QString::fromUtf8(c.text)), c.count > 0);
}

// The flags are positional: match case, whole words, regular expression. With none set, case is
// ignored and the needle is literal.
const MatchOptions kPlain{};
const MatchOptions kCase{true, false, false};
const MatchOptions kWords{false, true, false};
const MatchOptions kRegex{false, false, true};

// A CRLF marks where two pieces join, and a match may run across it: "Referer \r\nheader" matches
// "Referer header" and the break goes with it, while a break just before a match stays. In the
// escape row the n of \n is no part of the word after it, so all three "file" count as whole
// words. "x*" finds only empty matches in "abc", and those are not counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextPatternReplace,
    ::testing::Values(
        ReplaceCase{"IgnoresCaseByDefault", "File file FILE", "file", kPlain, "x", "x x x", 3},
        ReplaceCase{"MatchCase", "File file FILE", "file", kCase, "x", "File x FILE", 1},
        ReplaceCase{"WholeWords", "file files profile file.", "file", kWords, "x",
                    "x files profile x.", 2},
        ReplaceCase{"WholeWordsAfterAnEscape", "du\\nfile\\tfile\\\\file", "file", kWords, "x",
                    "du\\nx\\tx\\\\x", 3},
        ReplaceCase{"WholeWordsArabic", "ملف ملفات ملف", "ملف", kWords, "س", "س ملفات س", 2},
        ReplaceCase{"AcrossTwoPieces", "Bad Referer \r\nheader here", "Referer header", kPlain,
                    "R-h", "Bad R-h here", 1},
        ReplaceCase{"KeepsOtherLineBreaks", "a file\r\nand a file\r\n", "file", kPlain, "doc",
                    "a doc\r\nand a doc\r\n", 2},
        ReplaceCase{"BreakRightBeforeAMatchStays", "a\r\nfile", "file", kPlain, "doc", "a\r\ndoc",
                    1},
        ReplaceCase{"RegexGroups", "Save file now", "(\\w+) (file)", kRegex, "\\2 \\1",
                    "file Save now", 1},
        ReplaceCase{"BackslashOutsideRegexIsLiteral", "a b", "b", kPlain, "\\1", "a \\1", 1},
        ReplaceCase{"EscapedBackslashInRegex", "a b", "b", kRegex, "\\\\n", "a \\n", 1},
        ReplaceCase{"RegexMetacharactersAreLiteralOtherwise", "100% (all)", "% (", kPlain, "#",
                    "100#all)", 1},
        ReplaceCase{"EmptyMatchesReplaceNothing", "abc", "x*", kRegex, "-", "abc", 0},
        ReplaceCase{"InvalidRegexMatchesNothing", "a(b", "(", kRegex, "-", "a(b", 0},
        ReplaceCase{"NoMatchKeepsTheText", "abc", "z", kPlain, "-", "abc", 0}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

TEST(TextPattern, IndexInCountsInTheTextAsGivenSeparatorsIncluded) {
  const TextPattern pattern(QStringLiteral("Referer header"), MatchOptions{});
  const QString text = QStringLiteral("x\r\nReferer \r\nheader");
  int length = 0;
  // "x", CR and LF take indices 0 to 2, so the match starts at 3. Its length is 16: 8 for "Referer
  // " with its space, 2 for the CRLF and 6 for "header".
  EXPECT_EQ(pattern.IndexIn(text, 0, &length), 3);
  EXPECT_EQ(length, static_cast<int>(text.size()) - 3);
  // A search from 4 starts inside the only match and must not find it.
  EXPECT_EQ(pattern.IndexIn(text, 4, &length), -1);
  EXPECT_EQ(pattern.ReplacementAt(text, 3, QStringLiteral("r")), QStringLiteral("r"));
  const TextPattern groups(QStringLiteral("(R)eferer"), MatchOptions{false, false, true});
  // Group 1 holds just "R", so "\1!" becomes "R!".
  EXPECT_EQ(groups.ReplacementAt(text, 3, QStringLiteral("\\1!")), QStringLiteral("R!"));
}

TEST(TextPattern, ReportsAnInvalidRegularExpression) {
  EXPECT_FALSE(
      TextPattern(QStringLiteral("a(b"), MatchOptions{false, false, true}).Error().isEmpty());
  // The same unclosed bracket is plain text when the expression flag is off, so there is no error.
  EXPECT_TRUE(TextPattern(QStringLiteral("a(b"), MatchOptions{}).Error().isEmpty());
  EXPECT_TRUE(TextPattern(QString(), MatchOptions{}).MatchesNothing());
}

}  // namespace
