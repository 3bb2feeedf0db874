// The one-scan reading of the commonest lines against the exact line tools,
// which the rest of the core uses: where ReadPlainLine reads a line, every
// exact tool must say the same of it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "2_po_format/po_record.h"
#include "fuzz/po_round_trip.h"

namespace {

using namespace std::string_literals;

bool Plain(std::string_view text) {
  PoLine line;
  PoLineClass cls;
  return ReadPlainLine(text, 0, line, cls);
}

TEST(ReadPlainLineTest, ReadsOnlyPlainStringsAndAgreesWithTheExactTools) {
  struct Case {
    std::string text;
    bool plain;
  };
  const Case cases[] = {
      {"\"text\"\n", true},
      {"\"text\"", true},
      {"\"text\"\r\n", true},
      {"\"\"\n", true},
      {"msgid \"a\"\n", true},
      {"msgstr \"\"\n", true},
      {"msgctxt \"c\"\n", true},
      {"msgid_plural \"p\"\n", true},
      {"msgstr[0] \"x\"\n", true},
      {"msgstr[12] \"x\"\n", true},
      {"\"a\\\"b\"\n", true},   // an escaped quote inside
      {"\"a\\\\\"\n", true},    // an escaped backslash before the closing quote
      {"\"a\\n\\t\"\n", true},  // escapes
      {"\"\xd8\xa7\xd9\x84\"\n", true},
      {"\"a\\\"\n", false},  // the closing quote escaped: no string ends here
      {"\"a\\\n", false},    // a backslash before the line end
      {"\"a\" \n", false},   // white space after the string
      {"\"a\"\t\n", false},
      {"\"a\"\r", false},  // a CR that ends the text
      {"\"a\"\r\r\n", false},
      {"\"a\tb\"\n", true},  // control bytes other than LF, CR and NUL
      {"\"a\x01\x08\x0b\x0c\"\n", true},
      {"\"" + std::string(20, 'a') + "\t" + std::string(20, 'b') + "\"\n", true},
      {"\"" + std::string(20, 'a') + "\t" + std::string(9, 'b') + "\r\"\n", false},
      {"\"" + std::string(33, 'a') + "\x0b\"x\"\n", false},
      {"\"a\rb\"\n", false},   // a CR inside
      {"\"a\0b\"\n"s, false},  // a NUL inside, where gettext ends the string
      {"\"a\\\0\"\n"s, false},
      {"\"a\" \"b\"\n", false},  // two strings on one line
      {"\"a\"\"b\"\n", false},
      {"\"a\"b\n", false},
      {"\"a\n", false},  // no closing quote
      {"\"", false},
      {"\"abc", false},
      {"MSGID \"a\"\n", false},   // keywords only in lower case
      {"msgid  \"a\"\n", false},  // one space only
      {"msgid\t\"a\"\n", false},
      {"msgid\"a\"\n", false},
      {"msgidx \"a\"\n", false},
      {"msgid_plura \"a\"\n", false},
      {"msgstr[] \"a\"\n", false},
      {"msgstr[123] \"a\"\n", false},
      {"msgstr[ 1] \"a\"\n", false},
      {"msgstr[1]\"a\"\n", false},
      {" \"a\"\n", false},
      {"#~ msgid \"a\"\n", false},
      {"#: \"a\"\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Plain(c.text), c.plain) << po_fuzz::CheckPlainLines(c.text) << " in " << c.text;
    EXPECT_EQ(po_fuzz::CheckPlainLines(c.text), "") << c.text;
  }
}

// Every short string after every prefix that ReadPlainLine knows, over the
// bytes that decide a string's end.
TEST(ReadPlainLineTest, NeverDisagreesWithTheExactToolsOnShortLines) {
  const std::string prefixes[] = {"",           "msgid ",      "msgstr ",      "msgctxt ",
                                  "msgstr[3] ", "msgstr[42] ", "msgid_plural "};
  const std::string alphabet = "a\"\\\n\r \t"s + '\0';
  int plain = 0;
  for (const std::string& prefix : prefixes) {
    std::string tail;
    // tail counts through every string of up to five bytes of the alphabet.
    const auto next = [&] {
      for (std::size_t i = 0; i < tail.size(); ++i) {
        const std::size_t k = alphabet.find(tail[i]);
        if (k + 1 < alphabet.size()) {
          tail[i] = alphabet[k + 1];
          return true;
        }
        tail[i] = alphabet[0];
      }
      if (tail.size() == 5) return false;
      tail += alphabet[0];
      return true;
    };
    do {
      const std::string text = prefix + '"' + tail;
      const std::string failure = po_fuzz::CheckPlainLines(text);
      ASSERT_EQ(failure, "") << text;
      plain += Plain(text) ? 1 : 0;
    } while (next());
  }
  EXPECT_GT(plain, 0);
}

}  // namespace
