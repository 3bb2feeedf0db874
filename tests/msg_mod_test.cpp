#include "2_po_format/msg_mod.h"

#include <gtest/gtest.h>

#include <QString>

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

TEST(QuoteLinesTest, JoinsQuotedLinesWithTheGivenLineEnd) {
  EXPECT_EQ(QuoteLines("a\r\nb\rc\nd", "\n"), "\"a\"\n\"b\"\n\"c\"\n\"d\"");
  EXPECT_EQ(QuoteLines("a\r\nb\\", "\r\n"), "\"a\"\r\n\"b\\\\\"");
  EXPECT_EQ(QuoteLines("", "\n"), "\"\"");
}

// Each double-byte charset has characters whose trail byte is 0x5C, the byte
// of a backslash; quoted byte by byte, such a character at the end of a line
// gains a backslash, and a quote after it stays bare, which breaks the file.
struct DoubleByteCase {
  const char* name;
  DoubleByte charset;
  std::string character;  // ends in 0x5C
};

const std::vector<DoubleByteCase>& DoubleByteCases() {
  static const std::vector<DoubleByteCase> cases = {
      {"Shift_JIS", DoubleByte::kShiftJis, "\x95\x5c"},  // 表
      {"Shift_JIS, highest lead", DoubleByte::kShiftJis, "\xfb\x5c"},
      {"Big5", DoubleByte::kBig5, "\xa5\x5c"},  // 功
      {"GBK", DoubleByte::kGbk, "\x81\x5c"},
      {"GB18030", DoubleByte::kGb18030, "\xd5\x5c"},
      {"JOHAB, Hangul", DoubleByte::kJohab, "\x88\x5c"},
      {"JOHAB, Hanja", DoubleByte::kJohab, "\xe0\x5c"},
  };
  return cases;
}

TEST(QuoteLinesTest, ATrailByteOfADoubleByteCharsetIsNoBackslash) {
  for (const DoubleByteCase& t : DoubleByteCases()) {
    const std::string& c = t.character;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {c, "\"" + c + "\""},
        {c + "\"", "\"" + c + "\\\"\""},
        {"a" + c + "\r\n" + c, "\"a" + c + "\"\n\"" + c + "\""},
        {c + "\\", "\"" + c + "\\\\\""},
        {c + "\\n", "\"" + c + "\\n\""},
        {c + c + "\\\"", "\"" + c + c + "\\\"\""},
    };
    for (const auto& [text, quoted] : cases) {
      EXPECT_EQ(QuoteLines(text, "\n", t.charset), quoted) << t.name;
      // Every line it writes reads back unchanged in that charset.
      std::size_t start = 0;
      for (std::size_t end; (end = quoted.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_TRUE(MsgMod::IsCanonicalQuoted(quoted.substr(start, end - start), t.charset))
            << t.name;
      EXPECT_TRUE(MsgMod::IsCanonicalQuoted(quoted.substr(start), t.charset)) << t.name;
    }
    // Byte by byte, the same character would need another backslash.
    EXPECT_EQ(QuoteLines(c), "\"" + c + "\\\"");
    EXPECT_FALSE(MsgMod::IsCanonicalQuoted("\"" + c + "\"")) << t.name;
    // A bare quote after the character is caught in that charset too.
    EXPECT_FALSE(MsgMod::IsCanonicalQuoted("\"" + c + "\"x\"", t.charset)) << t.name;
    EXPECT_TRUE(IsWellFormed(t.charset, c)) << t.name;
    EXPECT_FALSE(IsWellFormed(t.charset, c.substr(0, 1))) << t.name;
    EXPECT_FALSE(IsWellFormed(t.charset, c.substr(0, 1) + "\"")) << t.name;
  }
}

TEST(QuoteLinesTest, OneByteCharactersOfADoubleByteCharsetStayOneByte) {
  // Half-width katakana (0xA1..0xDF) are single bytes in Shift_JIS, so a
  // backslash after one is a backslash.
  EXPECT_EQ(QuoteLines("\xb1\\", "\n", DoubleByte::kShiftJis), "\"\xb1\\\\\"");
  EXPECT_EQ(QuoteLines("\xb1\"", "\n", DoubleByte::kShiftJis), "\"\xb1\\\"\"");
  // In UTF-8 and the EUC charsets no byte of a character is a backslash.
  EXPECT_EQ(QuoteLines("\xe8\xa1\xa8\\", "\n", DoubleByte::kNone), "\"\xe8\xa1\xa8\\\\\"");
}

TEST(DoubleByteTest, KnowsTheCharsetsByTheirNames) {
  const std::vector<std::pair<std::string, DoubleByte>> cases = {
      {"Shift_JIS", DoubleByte::kShiftJis},
      {"SHIFT-JIS", DoubleByte::kShiftJis},
      {"sjis", DoubleByte::kShiftJis},
      {"CP932", DoubleByte::kShiftJis},
      {"Windows-31J", DoubleByte::kShiftJis},
      {"BIG5", DoubleByte::kBig5},
      {"Big5-HKSCS", DoubleByte::kBig5},
      {"CP950", DoubleByte::kBig5},
      {"GBK", DoubleByte::kGbk},
      {"cp936", DoubleByte::kGbk},
      {"GB18030", DoubleByte::kGb18030},
      {"JOHAB", DoubleByte::kJohab},
      {"UTF-8", DoubleByte::kNone},
      {"EUC-JP", DoubleByte::kNone},
      {"EUC-KR", DoubleByte::kNone},
      {"GB2312", DoubleByte::kNone},
      {"CP1256", DoubleByte::kNone},
      {"", DoubleByte::kNone},
      {"CHARSET", DoubleByte::kNone},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(DoubleByteOf(name), kind) << name;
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
  for (const Case& c : cases) {
    EXPECT_EQ(CheckMsg(c.msgid, c.msgstr), c.verdict) << c.msgid;
    // Counted by characters, the same texts come to the same verdicts.
    EXPECT_EQ(CheckMsg(QString::fromStdString(c.msgid), QString::fromStdString(c.msgstr)),
              c.verdict)
        << c.msgid;
  }
}

// By characters, a character whose bytes in its charset hold a backslash (表 is
// 95 5C in Shift_JIS) or that needs two UTF-16 units is one character, never
// an escape or an operator.
TEST(CheckMsgTest, CountsCharactersNotBytes) {
  const std::string ok = " seems working to me ";
  EXPECT_NE(CheckMsg(std::string("Show"), std::string("\x95\x5C\x8E\xA6")), ok);
  struct Case {
    const char* msgid;
    const char* msgstr;
  };
  for (const Case& c : {Case{"Show", "表示"}, Case{"\\n%s", "\\n表%s"}, Case{"%d notes", "𝄞𝄢 %d"},
                        Case{"a\r\nb", "ソ\r\nボ"}})
    EXPECT_EQ(CheckMsg(QString::fromUtf8(c.msgid), QString::fromUtf8(c.msgstr)), ok) << c.msgstr;
}

}  // namespace
