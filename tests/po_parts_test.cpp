// A large text is read in parts on several threads: every way of dividing it
// must give exactly what one reading of the whole gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "3_catalog/po_scanner.h"
#include "fuzz/po_round_trip.h"
#include "tests/catalogs/test_catalogs.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// CheckReadInParts returns an empty string when the divided reading equals the whole one, and
// otherwise a text that the failure message shows.
TEST(ReadInPartsTest, EveryRealCatalogReadsAsAWhole) {
  int catalogs = 0;
  for (const auto& file : fs::directory_iterator(TRANSLATE_REAL_CATALOGS)) {
    if (file.path().extension() != ".po") continue;
    const std::string text = ReadBytes(file.path().string());
    for (const std::size_t parts : {2, 3, 7, 8, 64})
      EXPECT_EQ(po_fuzz::CheckReadInParts(text, parts), "") << file.path() << " in " << parts;
    ++catalogs;
  }
  // Keeps the test from passing on a directory that holds few catalogs or none.
  EXPECT_GE(catalogs, 5);
}

TEST(ReadInPartsTest, GeneratedCatalogsReadAsAWhole) {
  for (const std::string& text : {GeneratedCatalog(), LargeCatalog(5000)})
    for (const std::size_t parts : {2, 5, 8, 100})
      EXPECT_EQ(po_fuzz::CheckReadInParts(text, parts), "");
}

// Texts where a part could begin at a line where an entry does not: each is
// repeated so that every way of dividing it meets the line at some part's
// start.
TEST(ReadInPartsTest, APartNeverBeginsInsideAnEntry) {
  // Comes once, before the repeated entries, so the parts after the first begin without a header
  // of their own.
  const std::string header =
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  struct Case {
    const char* what;
    std::string entry;
  };
  // Many rows put a blank line inside an entry. In "msgid, blank line, comment, msgstr" the msgstr
  // still completes the msgid, so a part that took the blank line as a boundary would split one
  // entry into two.
  const Case cases[] = {
      {"an entry without msgstr before a blank line",
       "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"B\"\n\n"},
      {"comments after a blank line that a msgstr continues",
       "msgid \"a\"\n\n#: x.c:1\nmsgstr \"A\"\n\n"},
      {"comments between a msgstr and a second one",
       "msgid \"a\"\nmsgstr \"A\"\n\n# note\nmsgstr \"B\"\n\n"},
      {"comments between a form and the next",
       "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"F\"\n\n"
       "#: x.c:2\nmsgstr[1] \"Fs\"\n\n"},
      {"comments a msgid_plural continues",
       "msgid \"a\"\n\n# note\nmsgid_plural \"as\"\n"
       "msgstr[0] \"A\"\n\n"},
      {"comments after a value, then a blank line, then more",
       "msgid \"a\"\nmsgstr \"A\"\n# one\n\n#: two\nmsgid \"b\"\nmsgstr \"B\"\n\n"},
      {"a keyword waiting for its string", "msgid \"a\"\nmsgstr\n\n\"A\"\n\n"},
      {"obsolete entries",
       "#~ msgid \"a\"\n#~ msgstr \"A\"\n\n#, fuzzy\nmsgid \"b\"\nmsgstr \"\"\n\n"},
      {"CR LF lines", "#: a.c:1\r\nmsgid \"a\"\r\nmsgstr \"A\"\r\n\r\n"},
      {"a second header-like entry",
       "msgid \"\"\nmsgstr \"x\"\n\nmsgctxt \"c\"\nmsgid \"d\"\nmsgstr \"\"\n\n"},
      {"plural forms", "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"F\"\nmsgstr[1] \"Fs\"\n\n"},
  };
  for (const Case& c : cases) {
    std::string text = header;
    while (text.size() < 4000) text += c.entry;
    // The text is little more than 4,000 bytes, so 200 parts would be about 20 bytes each if cut
    // evenly, less than any of the entries.
    for (const std::size_t parts : {2, 3, 5, 13, 40, 200})
      EXPECT_EQ(po_fuzz::CheckReadInParts(text, parts), "") << c.what << " in " << parts;
  }
}

TEST(ReadInPartsTest, TextsWithoutAHeaderAtTheTopReadAsAWhole) {
  std::string no_header;
  std::string header_late;
  for (int i = 0; i < 200; ++i) {
    no_header += "msgid \"e" + std::to_string(i) + "\"\nmsgstr \"E\"\n\n";
    header_late += "msgid \"e" + std::to_string(i) + "\"\nmsgstr \"E\"\n\n";
    // The header follows 151 other entries, so it may lie in a later part than entries that depend
    // on it.
    if (i == 150)
      header_late += "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  }
  // A double-byte charset decides how every later line reads.
  std::string big5 = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=BIG5\\n\"\n\n";
  // 0xA5 followed by a backslash is one BIG5 character. In the msgid that backslash escapes
  // nothing and the quote closes the string; in the msgstr the second backslash is a real one and
  // escapes the quote. Read byte by byte, both lines would end the other way round, so a part that
  // did not know the charset would give different entries.
  for (int i = 0; i < 200; ++i) big5 += "msgid \"a\xa5\\\"\nmsgstr \"\xa5\\\\\"\n\n";
  for (const std::string* text : {&no_header, &header_late, &big5})
    for (const std::size_t parts : {2, 4, 9})
      EXPECT_EQ(po_fuzz::CheckReadInParts(*text, parts), "");
}

}  // namespace
