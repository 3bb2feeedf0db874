/*
 * Checks the catalog builders from two sides: WithReferences against exact expected text, and the
 * generated catalogs against both the project's own reader and the msgfmt on the PATH. The second
 * test therefore fails as well where msgfmt is not installed.
 */
#include "tests/catalogs/test_catalogs.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/po_fixtures.h"

namespace {

TEST(WithReferencesTest, PutsOneReferenceBeforeEveryEntryButTheHeader) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // The rows cover what could be mistaken for the start of an entry (a msgid after its msgctxt, a
  // msgid_plural) and the line ends that must come through unchanged.
  const Case cases[] = {
      {"plain", "msgid \"\"\nmsgstr \"\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
       "msgid \"\"\nmsgstr \"\"\n\n#: s.c:0\nmsgid \"a\"\nmsgstr \"b\"\n"},
      {"a context and its msgid are one entry",
       "msgid \"\"\nmsgstr \"\"\n\nmsgctxt \"c\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgid \"d\"\nmsgstr "
       "\"\"\n",
       "msgid \"\"\nmsgstr \"\"\n\n#: s.c:0\nmsgctxt \"c\"\nmsgid \"a\"\nmsgstr \"b\"\n\n#: "
       "s.c:1\nmsgid \"d\"\nmsgstr \"\"\n"},
      {"a context continued on a quoted line",
       "msgid \"\"\nmsgstr \"\"\n\nmsgctxt \"\"\n\"c\"\nmsgid \"a\"\nmsgstr \"b\"\n",
       "msgid \"\"\nmsgstr \"\"\n\n#: s.c:0\nmsgctxt \"\"\n\"c\"\nmsgid \"a\"\nmsgstr \"b\"\n"},
      {"plural entries",
       "msgid \"\"\nmsgstr \"\"\n\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"\"\n",
       "msgid \"\"\nmsgstr \"\"\n\n#: s.c:0\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"\"\n"},
      {"CR LF line ends stay", "msgid \"\"\r\nmsgstr \"\"\r\n\r\nmsgid \"a\"\r\nmsgstr \"b\"\r\n",
       "msgid \"\"\r\nmsgstr \"\"\r\n\r\n#: s.c:0\r\nmsgid \"a\"\r\nmsgstr \"b\"\r\n"},
      {"no final line end", "msgid \"\"\nmsgstr \"\"\n\nmsgid \"a\"\nmsgstr \"b\"",
       "msgid \"\"\nmsgstr \"\"\n\n#: s.c:0\nmsgid \"a\"\nmsgstr \"b\""},
  };
  for (const Case& c : cases) EXPECT_EQ(WithReferences(c.in, "s.c"), c.out) << c.name;
}

// Every entry of each generated catalog is listed by the reader, and gettext
// compiles the catalog.
TEST(TestCatalogsTest, EveryEntryIsListedAndGettextAcceptsTheFile) {
  TempDir dir;
  struct Case {
    std::string name;
    std::string text;
    int listed;
  };
  // The entry appended to the last catalog has no reference of its own; WithReferences supplies
  // one, which makes 3 + 1 = 4 listed.
  const Case cases[] = {
      {"generated", GeneratedCatalog(), 2001},
      {"plain", ManyEntries(30), 30},
      {"plain crlf", ManyEntries(30, "\r\n"), 30},
      {"referenced",
       WithReferences(ManyEntries(3) + "\nmsgctxt \"x\"\nmsgid \"y\"\nmsgstr \"\"\n", "r.c"), 4},
  };
  for (const Case& c : cases) {
    auto catalog = LoadText(dir, c.text, c.name + ".po");
    EXPECT_EQ(catalog->EntryCount(), c.listed) << c.name;
    // The quotes are needed because a case name such as "plain crlf" puts a space in the file
    // name.
    const std::string command =
        "msgfmt -o /dev/null '" + dir.File(c.name + ".po") + "' 2>/dev/null";
    // Zero means that the shell found msgfmt and that it accepted the file.
    EXPECT_EQ(std::system(command.c_str()), 0) << c.name;
  }
}

}  // namespace
