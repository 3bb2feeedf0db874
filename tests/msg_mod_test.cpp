#include "check/msg_mod.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using MsgMod::CheckMsg;
using MsgMod::CountOf;
using MsgMod::QuoteLines;
using MsgMod::StripQuotes;

TEST(StripQuotesTest, DropsTheFirstAndLastCharacterOfTheTrimmedText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\"Hello\"", "Hello"}, {"  \"Hello \"  ", "Hello "},
      {"\"\"", ""},           {"ab", ""},
      {"\"a\\n\"", "a\\n"},   {"_plural \"files\"", "plural \"files"},
      {"\t\"x\"", "\"x"},
  };
  for (const auto& [text, stripped] : cases) EXPECT_EQ(StripQuotes(text), stripped) << text;
}

TEST(StripQuotesTest, RefusesTextsShorterThanTwoCharacters) {
  for (const std::string text : {"", "\"", "   ", "  \"  "})
    EXPECT_THROW(StripQuotes(text), std::invalid_argument) << "[" << text << "]";
}

TEST(QuoteLinesTest, WritesLinesAndKeepsEscapesBalanced) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "\"\""},
      {"x", "\"x\""},
      {"one\r\ntwo", "\"one\"\r\n\"two\""},
      {"\r\nHello \r\nworld", "\"\"\r\n\"Hello \"\r\n\"world\""},
      {"a\\nb\\t", "\"a\\nb\\t\""},
      {"say \\\"hi\\\"", "\"say \\\"hi\\\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"\\\\\"", "\"\\\\\\\"\""},
      {"C:\\", "\"C:\\\\\""},
      {"C:\\\\", "\"C:\\\\\""},
      {"end\\\r\nnext\\", "\"end\\\\\"\r\n\"next\\\\\""},
      {"lone\nlf", "\"lone\"\r\n\"lf\""},
      {"lone\rcr", "\"lone\"\r\n\"cr\""},
      {"\r\r\n", "\"\"\r\n\"\"\r\n\"\""},
      {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", "\"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7\""},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(QuoteLines(text), quoted) << text;
}

TEST(QuoteLinesTest, EveryLineItWritesIsCanonical) {
  // What QuoteLines writes is exactly what the reader keeps unchanged.
  for (const std::string text : {"a\"b", "x\\", "\"", "a\r\nb\\\r\n\"c", "\\\\\\"}) {
    const std::string quoted = QuoteLines(text);
    std::size_t start = 0;
    for (std::size_t end; (end = quoted.find("\r\n", start)) != std::string::npos; start = end + 2)
      EXPECT_TRUE(MsgMod::IsCanonicalQuoted(quoted.substr(start, end - start))) << quoted;
    EXPECT_TRUE(MsgMod::IsCanonicalQuoted(quoted.substr(start))) << quoted;
  }
}

TEST(IsCanonicalQuotedTest, AcceptsOnlyWhatReadsBackUnchanged) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"\"\"", true},         {"\"x\"", true},     {"\"a\\\"b\"", true}, {"\"a\\\\\"", true},
      {"\"a\" \"b\"", false}, {"\"a\\\"", false},  {"\"a\"b\"", false},  {"x\"", false},
      {"\"", false},          {"\"a\rb\"", false}, {"\"a\" # c", false},
  };
  for (const auto& [piece, canonical] : cases)
    EXPECT_EQ(MsgMod::IsCanonicalQuoted(piece), canonical) << piece;
}

TEST(CountOfTest, CountsNonOverlappingOccurrences) {
  struct Case {
    std::string text, find;
    std::int32_t count;
  };
  const std::vector<Case> cases = {
      {"", "a", 0},        {"a", "aa", 0},    {"aaaa", "aa", 2},
      {"aaa", "aa", 1},    {"AbA", "a", 0},   {"a\r\nb\r\n", "\r\n", 2},
      {"a\nb", "\r\n", 0}, {"100%%", "%", 2}, {"x", "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CountOf(c.text, c.find), c.count) << c.text << "/" << c.find;
}

TEST(CheckMsgTest, ReportsTheFindingOfHighestPrecedence) {
  const std::string ok = " seems working to me ";
  const std::string lines = "the number of lines not matches";
  const std::string escapes =
      "the number of escape characters not matches\r\ncheck for \\n,\\t,... escape characters";
  const std::string operators =
      "the number of operators not matches\r\ncheck for %s,%d,... operators";
  struct Case {
    std::string msgid, msgstr, verdict;
  };
  const std::vector<Case> cases = {
      {"", "", ok},
      {"one\r\ntwo", "one two", lines},
      {"a\\n\r\nb", "ab", escapes},
      {"%s \\n\r\nb", "b", operators},
      {"%d then %s", "%s ثم %d", ok},
      {"\\\\", "\\", escapes},
      {"100%", "100%%", operators},
      {"a\nb", "ab", ok},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMsg(c.msgid, c.msgstr), c.verdict) << c.msgid;
}

}  // namespace
