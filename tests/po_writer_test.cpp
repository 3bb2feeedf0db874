/*
 * Checks that composing a gettext .po text from a loaded catalog rewrites the edited msgstr values
 * and copies the rest byte for byte. Most tests take one path: a literal text goes through
 * LoadText into a catalog, SavesSlot tells whether a slot can be written, MsgStrs is edited, and
 * ComposePo's result is compared with the expected text. Entries that cannot be written get an
 * edit too, to show that it is dropped. Later tests cover the text checksum, random catalogs read
 * back after a save, and what SavePo leaves on disk when the target or the write fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "1_platform/file_error.h"
#include "2_po_format/msg_mod.h"
#include "3_catalog/catalog.h"
#include "3_catalog/header_charset.h"
#include "3_catalog/pot_mod.h"
#include "fuzz/po_round_trip.h"
#include "tests/po_fixtures.h"

namespace {

using PotMod::ComposePo;

// A file in `eol` line ends with the example's two entries, slot 0 translated
// `a` and slot 1 `b`, after `gap` between the two entries.
std::string Example(const std::string& eol, const std::string& a, const std::string& b,
                    const std::string& gap) {
  // The values come in with their quotes already on, so a caller passes "\"old\"" and not "old".
  // The entry with the empty msgid at the top is the header and takes no slot, which makes the
  // entry at main:1 slot 0.
  return "msgid \"\"" + eol + "msgstr \"\"" + eol + eol + "#: main:1" + eol + "msgid \"A\"" + eol +
         "msgstr " + a + eol + gap + "#: main:2" + eol + "msgid \"B\"" + eol + "msgstr " + b + eol;
}

TEST(PoWriterTest, RewritesOnlyTheChangedValuesOfTheExampleFile) {
  // Both kinds of line end are run, since the rewritten text must keep the file's own. Slot 1
  // starts empty, so the test covers filling in a missing translation as well as replacing an old
  // one.
  for (const std::string eol : {"\r\n", "\n"}) {
    TempDir dir;
    auto c = LoadText(dir, Example(eol, "\"old\"", "\"\"", eol));
    EXPECT_EQ(ComposePo(*c), c->PoText) << "a save with no edits writes the file as read";
    c->MsgStrs.at(0) = "x";
    c->MsgStrs.at(1) = "y";
    EXPECT_EQ(ComposePo(*c), Example(eol, "\"x\"", "\"y\"", eol));
  }
}

TEST(PoWriterTest, WritesValuesAsQuotedLines) {
  struct Case {
    const char* name;
    std::string translation, written;
  };
  const std::vector<Case> cases = {
      {"empty", "", "msgstr \"\"\n\n\n"},
      {"two lines", "one\r\ntwo", "msgstr \"one\"\n\"two\"\n\n\n"},
      {"leading break", "\r\nHello \r\nworld", "msgstr \"\"\n\"Hello \"\n\"world\"\n\n\n"},
      {"lone CR and lone LF", "a\rb\nc", "msgstr \"a\"\n\"b\"\n\"c\"\n\n\n"},
      {"escapes kept", "a\\n\\\"b\\\"\\\\", "msgstr \"a\\n\\\"b\\\"\\\\\"\n\n\n"},
      {"typed quote", "say \"hi\"", "msgstr \"say \\\"hi\\\"\"\n\n\n"},
      {"trailing backslash", "C:\\", "msgstr \"C:\\\\\"\n\n\n"},
  };
  TempDir dir;
  const std::string head =
      "# h\nmsgid \"\"\nmsgstr \"Project-Id: x\\n\"\n\n#: a.c:1\nmsgid \"A\"\n";
  for (const Case& t : cases) {
    // The old value spans two lines, so a writer that replaced just the msgstr line would leave
    // "more" behind. The two blank lines after it are not part of the value and must come through,
    // which is why each expected text ends in three line ends.
    auto c = LoadText(dir, head + "msgstr \"old\"\n\"more\"\n\n\n");
    c->MsgStrs.at(0) = t.translation;
    EXPECT_EQ(ComposePo(*c), head + t.written) << t.name;
  }
}

TEST(PoWriterTest, OnlyTheEditedValueChangesAndKeepsItsLineEnds) {
  struct Case {
    const char* name;
    std::string before, translation, after;
  };
  const std::string entry = "#: a\nmsgid \"A\"\n";
  const std::string next = "#: b\nmsgid \"B\"\nmsgstr \"b\"\n";
  // New lines inside a value take the line end of the msgstr line itself: in the mixed case that
  // line ends in LF, so "x" is followed by LF, while the CR LF after the old value is copied. When
  // the msgstr line ends the file and has no line end of its own, the CR LF used elsewhere in the
  // file is taken. In the last case the edit equals the text as read, so the two-space indent must
  // survive, which a rewrite would lose.
  const std::vector<Case> cases = {
      {"three blank lines after the value", entry + "msgstr \"old\"\n\n\n\n" + next, "x\r\ny",
       entry + "msgstr \"x\"\n\"y\"\n\n\n\n" + next},
      {"a comment line right after the value", entry + "msgstr \"old\"\n#, fuzzy\n\n" + next, "x",
       entry + "msgstr \"x\"\n#, fuzzy\n\n" + next},
      {"the last value with a final line end", entry + "msgstr \"old\"\n\"more\"\n", "x\ny",
       entry + "msgstr \"x\"\n\"y\"\n"},
      {"the last value without a final line end", entry + "msgstr \"old\"", "x\ny",
       entry + "msgstr \"x\"\n\"y\""},
      {"CR LF, the last value without a final line end", "#: a\r\nmsgid \"A\"\r\nmsgstr \"old\"",
       "x\ny", "#: a\r\nmsgid \"A\"\r\nmsgstr \"x\"\r\n\"y\""},
      {"blank lines at the end of the file", entry + "msgstr \"old\"\n\n\n", "x",
       entry + "msgstr \"x\"\n\n\n"},
      {"mixed line ends: the msgstr line's own one",
       "#: a\r\nmsgid \"A\"\r\nmsgstr \"\"\n\"old\"\r\n\r\n", "x\r\ny",
       "#: a\r\nmsgid \"A\"\r\nmsgstr \"x\"\n\"y\"\r\n\r\n"},
      {"spaces after the closing quote stay", entry + "msgstr \"old\"  \n", "x",
       entry + "msgstr \"x\"  \n"},
      {"an edit back to the text as read", entry + "msgstr \"\"\n  \"old\"\n\n", "\r\nold",
       entry + "msgstr \"\"\n  \"old\"\n\n"},
  };
  TempDir dir;
  for (const Case& t : cases) {
    auto c = LoadText(dir, t.before);
    // Checked before the edit because an entry that is not writable is copied as it stands, and
    // the last case would then pass for the wrong reason.
    ASSERT_TRUE(c->SavesSlot(0)) << t.name;
    c->MsgStrs.at(0) = t.translation;
    EXPECT_EQ(ComposePo(*c), t.after) << t.name;
  }
}

TEST(PoWriterTest, TheHeaderStaysAsRead) {
  TempDir dir;
  // The head stops right after the msgstr keyword of the one real entry, so the same string begins
  // both the input and the expected output. Any change to the header's comment, fuzzy flag or
  // fields would break the comparison.
  const std::string head =
      "# Translation of x\n#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n\"Language: ar\\n\"\n"
      "\"Content-Type: text/plain; charset=CP1256\\n\"\n\n#: a\nmsgid \"A\"\nmsgstr";
  auto c = LoadText(dir, head + " \"\"\n");
  // The translation is held in the file's own charset, so these bytes must be written as they are,
  // with no conversion to UTF-8.
  c->MsgStrs.at(0) = "\xe3\xd1\xcd\xc8\xc7";
  EXPECT_EQ(ComposePo(*c), head + " \"\xe3\xd1\xcd\xc8\xc7\"\n");
}

TEST(PoWriterTest, EntriesSavingCannotWriteStayByteForByte) {
  // Each kept entry is followed by a plain one, which must still be written.
  const std::string plain = "#: p\nmsgid \"P\"\nmsgstr \"old\"\n";
  const std::string plain_written = "#: p\nmsgid \"P\"\nmsgstr \"new\"\n";
  struct Case {
    const char* name;
    std::string kept;
  };
  // In each case the msgstr part cannot be replaced without guessing at what the entry means, for
  // example form 2 following form 0 with no form 1. All of them must still count as one entry, so
  // that the plain entry behind them lands in slot 1.
  const std::vector<Case> cases = {
      {"plural with a gap in its forms",
       "#: k\nmsgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"un\"\nmsgstr[2] \"des\"\n"},
      {"plural with a plain msgstr",
       "#: k\nmsgid \"file\"\nmsgid_plural \"files\"\nmsgstr \"un\"\nmsgstr[1] \"des\"\n"},
      {"plural form quoted oddly",
       "#: k\nmsgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"un\" \"x\"\nmsgstr[1] \"des\"\n"},
      {"two msgstr lines", "#: k\nmsgid \"K\"\nmsgstr \"a\"\nmsgstr \"b\"\n"},
      {"two strings on a line", "#: k\nmsgid \"K\"\nmsgstr \"a\" \"b\"\n"},
      {"unescaped quote", "#: k\nmsgid \"K\"\nmsgstr \"a\"b\"\n"},
      {"a keyword in capitals", "#: k\nmsgid \"K\"\nMSGSTR \"a\"\n"},
      {"comment after the string", "#: k\nmsgid \"K\"\nmsgstr \"a\" # note\n"},
  };
  TempDir dir;
  for (const Case& t : cases) {
    const std::string text = "msgid \"\"\nmsgstr \"\"\n\n" + t.kept + "\n" + plain;
    auto c = LoadText(dir, text);
    ASSERT_EQ(c->EntryCount(), 2) << t.name;
    EXPECT_FALSE(c->SavesSlot(0)) << t.name;
    EXPECT_TRUE(c->SavesSlot(1)) << t.name;
    // An edit to a slot that cannot be written is dropped without an exception. SavesSlot is how a
    // caller learns this beforehand.
    c->MsgStrs.at(0) = "LOST";
    c->MsgStrs.at(1) = "new";
    EXPECT_EQ(ComposePo(*c), "msgid \"\"\nmsgstr \"\"\n\n" + t.kept + "\n" + plain_written)
        << t.name;
  }
}

// gettext takes as white space a tab, form feed, vertical tab or CR as well
// as spaces, and joins every quoted string that follows a value until the
// next comment or keyword, blank lines or not. The reader does the same, so
// the value is read whole and a new translation replaces all of it; a line
// that is no quoted string keeps the entry as it stands.
TEST(PoWriterTest, AValueIsReadOnAsGettextReadsIt) {
  // The value's first string is empty, so the text expected from the file comes wholly from the
  // line that follows it.
  const std::string value = "#: a\nmsgid \"A\"\nmsgstr \"\"\n";
  const std::string next = "\n#: p\nmsgid \"P\"\nmsgstr \"old\"\n";
  struct Case {
    const char* name;
    std::string after_value;
    bool writable;
  };
  const std::vector<Case> cases = {
      {"tab", "\t\"Uno\"\n", true},
      {"form feed", "\f\"Uno\"\n", true},
      {"vertical tab", "\v\"Uno\"\n", true},
      {"CR", "\r\"Uno\"\n", true},
      {"space then tab", " \t\"Uno\"\n", true},
      {"after a blank line", "\n\t\"Uno\"\n", true},
      {"after a tab-only line", "\t\n\"Uno\"\n", true},
      {"after several blank lines", "\n  \n\t\n\"Uno\"\n", true},
      {"a line that is neither", "\tUno\n", false},
      {"a second string on a tab-indented line", "\t\"a\"\t\"Uno\"\n", false},
  };
  TempDir dir;
  // Each case runs once with another entry behind it and once at the end of the file, because the
  // value is ended by a comment line in one and by the end of the text in the other.
  for (const bool last : {false, true}) {
    for (const Case& t : cases) {
      SCOPED_TRACE(std::string(t.name) + (last ? ", last" : ""));
      const std::string text = value + t.after_value + (last ? "" : next);
      auto c = LoadText(dir, text);
      ASSERT_EQ(c->EntryCount(), last ? 1 : 2);
      EXPECT_EQ(c->SavesSlot(0), t.writable);
      if (t.writable) {
        // Strings on separate lines are joined with CR LF whatever the file uses. The empty first
        // string therefore leaves a leading break, and the white space and blank lines between the
        // strings leave no trace.
        EXPECT_EQ(c->MsgStrs.at(0), "\r\nUno");
      }
      c->MsgStrs.at(0) = "NEW";
      // The replaced stretch runs from the first quote to the closing quote of "Uno", including
      // blank lines in between. With "\n  \n\t\n\"Uno\"\n" after the value, all of that shrinks to
      // the single line msgstr "NEW".
      std::string expected =
          t.writable ? "#: a\nmsgid \"A\"\nmsgstr \"NEW\"\n" : value + t.after_value;
      if (!last) {
        EXPECT_TRUE(c->SavesSlot(1));
        c->MsgStrs.at(1) = "new";
        expected += "\n#: p\nmsgid \"P\"\nmsgstr \"new\"\n";
      }
      EXPECT_EQ(ComposePo(*c), expected);
    }
  }
}

// The same lines after a msgid: the msgid is read whole, as gettext reads it.
TEST(PoWriterTest, AMsgidIsReadOnAsGettextReadsIt) {
  const std::string next = "\n#: p\nmsgid \"P\"\nmsgstr \"old\"\n";
  const std::vector<std::pair<const char*, std::string>> continued = {
      {"tab", "\t\"More\"\n"},
      {"form feed", "\f\"More\"\n"},
      {"CR", "\r\"More\"\n"},
      {"after a tab-only line", "\t\n\"More\"\n"},
  };
  TempDir dir;
  for (const auto& [name, after_msgid] : continued) {
    // The white space sits between two pieces of the msgid, which is never rewritten, so it must
    // still be in the output even though the msgid reads as one value.
    const std::string text = "#: a\nmsgid \"A\"\n" + after_msgid + "msgstr \"x\"\n" + next;
    auto c = LoadText(dir, text);
    ASSERT_EQ(c->EntryCount(), 2) << name;
    EXPECT_EQ(c->MsgIds.at(0), "A\r\nMore") << name;
    EXPECT_TRUE(c->SavesSlot(0)) << name;
    EXPECT_TRUE(c->SavesSlot(1)) << name;
    c->MsgStrs.at(0) = "NEW";
    c->MsgStrs.at(1) = "new";
    std::string expected = Replaced(text, "\"x\"", "\"NEW\"");
    // The 5 is the length of "old" with both its quotes. Searching from the end picks the value of
    // the second entry.
    expected.replace(expected.rfind("\"old\""), 5, "\"new\"");
    EXPECT_EQ(ComposePo(*c), expected) << name;
  }
  // White space alone between the msgid and the msgstr changes nothing.
  auto plain = LoadText(dir, "#: a\nmsgid \"A\"\n\t \f\nmsgstr \"x\"\n");
  // No quoted string follows the white space here, so it must not be taken for a broken
  // continuation that would make the entry unwritable.
  EXPECT_TRUE(plain->SavesSlot(0));
}

TEST(PoWriterTest, WhiteSpaceThatEndsAValueForGettextKeepsItWritable) {
  const std::string value = "#: a\nmsgid \"A\"\nmsgstr \"old\"\n";
  // In these cases the reader looks past white space for another string and finds a comment, a
  // keyword or the end of the file instead. The value then ends at its own line, and the white
  // space belongs to what comes after.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"blank lines", "\n\n"},
      {"white-space-only lines", "\t\n\f \n\n"},
      {"a tab-indented comment", "\t#, fuzzy\n"},
      {"a tab-indented keyword", "\n\tmsgctxt \"c\"\n#: b\nmsgid \"B\"\nmsgstr \"\"\n"},
      {"the end of the file", ""},
  };
  TempDir dir;
  for (const auto& [name, after] : cases) {
    auto c = LoadText(dir, value + after);
    EXPECT_TRUE(c->SavesSlot(0)) << name;
    // Moved in rather than assigned from a literal: GCC 12's -Wrestrict
    // misreads that assignment in an optimised build of this loop.
    c->MsgStrs.at(0) = std::string(1, 'x');
    // The text after the value is expected unchanged, tabs and form feeds included, which shows
    // that the value's range stops before the white space that was scanned.
    EXPECT_EQ(ComposePo(*c), "#: a\nmsgid \"A\"\nmsgstr \"x\"\n" + after) << name;
  }
}

TEST(PoWriterTest, AGroupOfReferenceLinesSplitByCommentsIsOneEntry) {
  TempDir dir;
  const std::string split = "#: a.c:1\n#. extracted\n#: a.c:2\nmsgid \"A\"\nmsgstr \"old\"\n";
  auto c = LoadText(dir, split);
  ASSERT_EQ(c->EntryCount(), 1);
  // The reference lines are gathered into one text joined by CR LF, and the extracted comment
  // between them is left out of it. That comment still has to appear in the composed file, which
  // is copied from the text and not rebuilt from this table.
  EXPECT_EQ(c->MsgMods.at(0), "#: a.c:1\r\n#: a.c:2");
  EXPECT_TRUE(c->SavesSlot(0));
  c->MsgStrs.at(0) = "new";
  EXPECT_EQ(ComposePo(*c), "#: a.c:1\n#. extracted\n#: a.c:2\nmsgid \"A\"\nmsgstr \"new\"\n");

  // A comment line between a msgid and its msgstr is a syntax error for
  // gettext: the entry is kept as it stands.
  const std::string inside = "#: a\nmsgid \"A\"\n#: b\nmsgid \"B\"\nmsgstr \"x\"\n";
  auto kept = LoadText(dir, inside);
  // Both msgids fall into the one entry, because no value has ended yet when the second reference
  // line comes. Starting a new entry there would make "B" look writable.
  ASSERT_EQ(kept->EntryCount(), 1);
  EXPECT_FALSE(kept->SavesSlot(0));
  kept->MsgStrs.at(0) = "LOST";
  EXPECT_EQ(ComposePo(*kept), inside);
  // Comment lines after a value begin the next entry, blank line or not: a
  // save of the first one leaves the second one's flag alone.
  const std::string two =
      "#: a\nmsgid \"A\"\nmsgstr \"x\"\n#, fuzzy\n#: b\nmsgid \"B\"\nmsgstr \"y\"\n";
  auto both = LoadText(dir, two);
  ASSERT_EQ(both->EntryCount(), 2);
  EXPECT_TRUE(both->SavesSlot(0));
  // The flag line stands directly under the first value with no blank line. If it were counted to
  // the first entry, the wrong translation would be marked fuzzy.
  EXPECT_TRUE(both->Record(1).fuzzy);
  EXPECT_FALSE(both->Record(0).fuzzy);
  both->MsgStrs.at(0) = "new";
  EXPECT_EQ(ComposePo(*both), Replaced(two, "\"x\"", "\"new\""));
}

TEST(PoWriterTest, DoubleByteCharsetsAreQuotedByCharacter) {
  // Each charset's two-byte character ending in 0x5C (表 is 95 5C in
  // Shift_JIS): byte by byte, its last byte would escape the closing quote.
  const std::pair<std::string, std::string> charsets[] = {
      {"Shift_JIS", "\x95\x5c"}, {"CP932", "\x95\x5c"},   {"Big5", "\xb3\x5c"},
      {"GBK", "\x81\x5c"},       {"GB18030", "\x81\x5c"}, {"JOHAB", "\x84\x5c"}};
  // Wherever and however the header entry declares the charset, it is the
  // one gettext reads.
  const auto headers = [](const std::string& charset) {
    // The field holds an escaped \n inside the quotes and then a real line end, as header fields
    // are written in a .po file. The charset name must therefore end at the backslash.
    const std::string field = "\"Content-Type: text/plain; charset=" + charset + "\\n\"\n";
    return std::vector<std::pair<const char*, std::string>>{
        {"among the header lines", "msgid \"\"\nmsgstr \"\"\n" + field},
        {"with a reference of its own", "#: header\nmsgid \"\"\nmsgstr \"\"\n" + field},
        {"on a piece indented by a tab", "msgid \"\"\nmsgstr \"\"\n\t" + field},
        {"on a piece after a form feed, with a reference",
         "#: header\nmsgid \"\"\nmsgstr \"\"\n\f " + field},
        {"split across two pieces",
         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=\"\n\"" + charset +
             "\\n\"\n"},
        {"after a line of white space", "msgid \"\"\nmsgstr \"\"\n\t\n" + field},
    };
  };
  TempDir dir;
  for (const auto& [charset, hyou] : charsets) {
    for (const auto& [shape, header_entry] : headers(charset)) {
      SCOPED_TRACE(charset + ", the header entry " + shape);
      const std::string header = header_entry + "\n";
      const std::string entry = "#: a\nmsgid \"A\"\nmsgstr \"" + hyou + "\"\n";
      auto c = LoadText(dir, header + entry);
      // The names are compared through DoubleByteOf, since what matters for quoting is which
      // double-byte rule applies and not how the charset is spelled.
      EXPECT_EQ(DoubleByteOf(DeclaredCharset(*c)), DoubleByteOf(charset));
      // Some of the header shapes carry a reference line of their own and may count as an entry.
      // The entry under test comes last in the file, so its slot is found from the end.
      const int slot = c->EntryCount() - 1;
      EXPECT_EQ(c->MsgStrs.at(slot), hyou);
      EXPECT_TRUE(c->SavesSlot(slot)) << "a character ending in 0x5C reads back as written";
      // The bare quotes must gain a backslash while the 0x5C inside the character must not be
      // doubled. The second line ends in that character with nothing behind it, which puts 0x5C
      // directly before the closing quote.
      c->MsgStrs.at(slot) = "\"" + hyou + "\"\r\n" + hyou;
      EXPECT_EQ(ComposePo(*c),
                header + "#: a\nmsgid \"A\"\nmsgstr \"\\\"" + hyou + "\\\"\"\n\"" + hyou + "\"\n");
      // A lead byte without its trail byte would swallow the closing quote.
      c->MsgStrs.at(slot) = hyou.substr(0, 1);
      // Composing throws here instead of writing a value that would read back differently, so this
      // edit does not vanish silently as one to an unwritable entry does.
      EXPECT_THROW(ComposePo(*c), UnquotableTranslation);
    }
  }
}

TEST(PoWriterTest, EntriesBeforeTheHeaderAreJudgedAgainInItsCharset) {
  // Read before the header named Shift_JIS, 95 5C looked like a byte and an
  // escaping backslash. Judged again in the charset, a translation or source
  // that reads back as written makes the entry writable; one that gettext
  // reads otherwise keeps it, whichever of its values was judged first.
  struct Case {
    const char* what;
    std::string entry;
    bool saved;
  };
  // Two of the refused cases pair a malformed msgid or msgctxt with a translation that becomes
  // valid in Shift_JIS. A good result for one value must not clear the verdict on another.
  const Case cases[] = {
      {"a translation ending in 95 5C", "#: a\nmsgid \"A\"\nmsgstr \"\x95\x5c\"\n", true},
      {"a msgid ending in 95 5C", "#: a\nmsgid \"\x95\x5c\"\nmsgstr \"x\"\n", true},
      {"both ending in 95 5C", "#: a\nmsgid \"\x95\x5c\"\nmsgstr \"\x95\x5c\"\n", true},
      {"a msgid of two strings on its line, beside such a translation",
       "#: a\nmsgid \"Aid \"A\"\nmsgstr \"\x95\x5c\"\n", false},
      {"a msgctxt of two strings on its line, beside such a translation",
       "#: a\nmsgctxt \"c\" \"d\"\nmsgid \"A\"\nmsgstr \"\x95\x5c\"\n", false},
      {"a translation with a quote nothing escapes", "#: a\nmsgid \"A\"\nmsgstr \"x\"y\"\n", false},
  };
  const std::string header =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=Shift_JIS\\n\"\n\n";
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The header stands between the two entries, so the first is read before the charset is known
    // and the second after it. The header has no reference and takes no slot, hence the count of
    // 2.
    auto catalog = LoadText(dir, c.entry + "\n" + header + "#: b\nmsgid \"B\"\nmsgstr \"b\"\n");
    ASSERT_EQ(catalog->EntryCount(), 2);
    EXPECT_EQ(catalog->SavesSlot(0), c.saved);
    EXPECT_TRUE(catalog->SavesSlot(1));
  }
}

TEST(PoWriterTest, EntriesWithoutBlankLinesOrReferencesAreWritten) {
  TempDir dir;
  // The entries are divided in three ways: by a reference line directly after a value, by a blank
  // line, and for D and E by nothing but the next msgid keyword.
  const std::string text =
      "#: a\nmsgid \"A\"\nmsgstr \"x\"\n#: b\nmsgid \"B\"\nmsgstr \"y\"\n\n"
      "#: c\nmsgid \"C\"\nmsgstr \"z\"\n\n"
      "msgid \"D\"\nmsgstr \"w\"\nmsgid \"E\"\nmsgstr \"v\"\n";
  auto c = LoadText(dir, text);
  ASSERT_EQ(c->EntryCount(), 5);
  EXPECT_EQ(c->MsgIds, (CatalogTable{"A", "B", "C", "D", "E"}));
  for (int s = 0; s < 5; ++s) {
    EXPECT_TRUE(c->SavesSlot(s)) << s;
    c->MsgStrs.at(s) = "NEW" + std::to_string(s);
  }
  EXPECT_EQ(ComposePo(*c),
            "#: a\nmsgid \"A\"\nmsgstr \"NEW0\"\n#: b\nmsgid \"B\"\nmsgstr \"NEW1\"\n\n"
            "#: c\nmsgid \"C\"\nmsgstr \"NEW2\"\n\n"
            "msgid \"D\"\nmsgstr \"NEW3\"\nmsgid \"E\"\nmsgstr \"NEW4\"\n");
}

TEST(PoWriterTest, ObsoleteEntriesAndTrailingCommentsAreCopiedThrough) {
  TempDir dir;
  // Obsolete entries begin with #~ and are comments as far as the writer goes. They follow the
  // last value, so the writer must copy the text behind the last slot and not stop there.
  const std::string tail =
      "\n#~ msgid \"Gone\"\n#~ msgstr \"Parti\"\n\n#~ msgid \"Also\"\n#~ msgstr \"Aussi\"\n# end\n";
  auto c = LoadText(dir, "#: a\nmsgid \"A\"\nmsgstr \"x\"\n" + tail);
  c->MsgStrs.at(0) = "y";
  EXPECT_EQ(ComposePo(*c), "#: a\nmsgid \"A\"\nmsgstr \"y\"\n" + tail);
}

TEST(PoWriterTest, EveryEntryOfALargeFileIsWritten) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(2003));
  for (int s = 0; s < 2003; ++s) c->MsgStrs.at(s) = "new " + std::to_string(s);
  const std::string out = ComposePo(*c);
  // Each searched string runs from one entry into the next, so it proves that the values sit in
  // the right order with the blank line between them, and not merely that they occur somewhere.
  EXPECT_NE(out.find("msgstr \"new 2000\"\n\n#: src/main.c:2001\n"), std::string::npos);
  EXPECT_NE(out.find("msgstr \"new 2001\"\n\n#: src/main.c:2002\nmsgid \"id 2002\"\n"
                     "msgstr \"new 2002\"\n"),
            std::string::npos);
}

TEST(PoWriterTest, EntriesAfterAnEarlyEndAreKept) {
  TempDir dir;
  // The entry B has a msgstr keyword with no string at all, so there is no value to replace. That
  // entry and the one behind it must come out as read while the entry before them is still saved.
  const std::string rest = "#: b\nmsgid \"B\"\nmsgstr\n\n#: c\nmsgid \"C\"\nmsgstr \"z\"\n";
  auto c = LoadText(dir, "#: a\nmsgid \"A\"\nmsgstr \"x\"\n\n" + rest);
  EXPECT_FALSE(c->SavesSlot(1));
  c->MsgStrs.at(0) = "y";
  c->MsgStrs.at(1) = "LOST";
  EXPECT_EQ(ComposePo(*c), "#: a\nmsgid \"A\"\nmsgstr \"y\"\n\n" + rest);
}

TEST(PoWriterTest, AHeaderMentioningReferencesIsNotTouched) {
  TempDir dir;
  // The reference mark occurs in the middle of a comment line here. Taking it for a reference
  // would shift the slots, and the edit to slot 0 would land in the header instead of in "A".
  const std::string text =
      "# see #: below\nmsgid \"\"\nmsgstr \"Header\"\n\n#: a\nmsgid \"A\"\nmsgstr \"x\"\n";
  auto c = LoadText(dir, text);
  c->MsgStrs.at(0) = "y";
  EXPECT_EQ(ComposePo(*c),
            "# see #: below\nmsgid \"\"\nmsgstr \"Header\"\n\n#: a\nmsgid \"A\"\nmsgstr \"y\"\n");
}

TEST(PoWriterTest, ComposingBeforeAnyFileFails) {
  // This catalog has no text to copy from, which is reported as a FileError. SavePo must fail
  // before it creates the target.
  Catalog c;
  EXPECT_THROW(ComposePo(c), FileError);
  TempDir dir;
  EXPECT_THROW(PotMod::SavePo(dir.File("out.po"), c), FileError);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.po")));
}

TEST(PoWriterTest, TablesThatDoNotBelongToTheTextRefuseToCompose) {
  const std::string text = "msgid \"\"\nmsgstr \"\"\n\n#: main:1\nmsgid \"A\"\nmsgstr \"old\"\n";
  // A text set by hand was never read into the tables.
  Catalog by_hand;
  by_hand.PoText = text;
  by_hand.MsgStrs.push_back("x");
  // A slot with no record behind it is reported as not writable, even at an index such as 2001
  // that is far past the table. A negative index is a caller's mistake and throws.
  EXPECT_FALSE(by_hand.SavesSlot(0));
  EXPECT_THROW(ComposePo(by_hand), CatalogOutOfStep);
  EXPECT_FALSE(by_hand.SavesSlot(2001));
  EXPECT_THROW(by_hand.SavesSlot(-1), std::out_of_range);

  TempDir dir;
  struct Case {
    const char* name;
    std::function<void(Catalog&)> change;
  };
  // The first case turns the last letter of "old" into X, three bytes from the end: the length
  // stays the same, so comparing sizes would not notice. Writing at recorded offsets into a text
  // that has changed could overwrite the wrong bytes, hence the refusal.
  const std::vector<Case> cases = {
      {"a byte changed in place", [](Catalog& c) { c.PoText[c.PoText.size() - 3] = 'X'; }},
      {"a line added", [](Catalog& c) { c.PoText += "#: b\nmsgid \"B\"\nmsgstr \"\"\n"; }},
      {"a failed reading cleared the tables",
       [&](Catalog& c) {
         // A failed load leaves the catalog without entries, and composing must then refuse
         // instead of returning the earlier text as though it still matched.
         WriteBytes(dir.File("bad.po"), "no reference line here\n");
         EXPECT_THROW(PotMod::LoadPo(dir.File("bad.po"), c), NoEntries);
       }},
  };
  for (const Case& t : cases) {
    auto c = LoadText(dir, text);
    t.change(*c);
    EXPECT_THROW(ComposePo(*c), CatalogOutOfStep) << t.name;
    EXPECT_THROW(PotMod::SavePo(dir.File("out.po"), *c), CatalogOutOfStep) << t.name;
    // The check has to come before the target is opened, or a refused save would leave an empty
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.po"))) << t.name;
  }
}

// Saving looks only at the slots that were given out for writing; every way
// of writing one must be seen, however the new text got there.
TEST(PoWriterTest, EveryWayOfWritingASlotIsSaved) {
  // Slot 0 has a translation, slot 1 is empty and slot 2 is a plural whose first form also appears
  // in MsgStrs, as the tables assigned below show with "c0".
  const std::string text =
      "msgid \"\"\nmsgstr \"\"\n\n#: a\nmsgid \"A\"\nmsgstr \"old\"\n\n#: b\nmsgid \"B\"\n"
      "msgstr \"\"\n\n#: c\nmsgid \"C\"\nmsgid_plural \"Cs\"\nmsgstr[0] \"c0\"\n"
      "msgstr[1] \"c1\"\n";
  struct Case {
    const char* name;
    std::function<void(Catalog&)> write;
    std::string expected;  // what the composed text holds in place of the old value
  };
  const std::vector<Case> cases = {
      {"at", [](Catalog& c) { c.MsgStrs.at(1) = "new"; }, "msgid \"B\"\nmsgstr \"new\""},
      {"operator[]", [](Catalog& c) { c.MsgStrs[1] = "new"; }, "msgid \"B\"\nmsgstr \"new\""},
      {"a reference kept",
       [](Catalog& c) {
         // The slot is handed out before its text changes, so noting the value at the time of the
         // at call would miss the += and save "old" instead of "older".
         std::string& s = c.MsgStrs.at(0);
         s += "er";
       },
       "msgstr \"older\""},
      {"an iterator", [](Catalog& c) { *(c.MsgStrs.begin() + 1) = "new"; },
       "msgid \"B\"\nmsgstr \"new\""},
      {"the whole table",
       [](Catalog& c) {
         CatalogTable other = {"x", "y", "z"};
         c.MsgStrs = other;
       },
       "msgstr \"x\"\n\n#: b\nmsgid \"B\"\nmsgstr \"y\""},
      {"the whole table moved",
       [](Catalog& c) {
         c.MsgStrs = CatalogTable{"x", "", "c0"};
       },
       "msgstr \"x\"\n\n#: b"},
      {"a copy of the catalog",
       [](Catalog& c) {
         // The edit is made before the catalog is copied over itself, so the copy must carry the
         // knowledge that slot 1 was handed out, and not just the new string.
         c.MsgStrs.at(1) = "new";
         c = Catalog(c);
       },
       "msgid \"B\"\nmsgstr \"new\""},
      {"a plural form", [](Catalog& c) { c.Plurals.Store(2, 1, "new"); },
       "msgstr[0] \"c0\"\nmsgstr[1] \"new\""},
  };
  TempDir dir;
  for (const Case& t : cases) {
    auto c = LoadText(dir, text);
    // Reading a slot through a const catalog changes nothing.
    const Catalog& reading = *c;
    EXPECT_EQ(reading.MsgStrs.at(1), "") << t.name;
    // Composing once before the write also shows that a finished compose does not stop later edits
    // from being seen.
    EXPECT_EQ(ComposePo(*c), text) << t.name;
    t.write(*c);
    const std::string composed = ComposePo(*c);
    // The cases edit different slots, so a search for the changed part is used here in place of a
    // full comparison.
    EXPECT_NE(composed.find(t.expected), std::string::npos) << t.name << "\n" << composed;
    // Writing the text as read back is no edit.
    c->MsgStrs = CatalogTable{"old", "", "c0"};
    // The plural case is left out because its second form was stored through Plurals. Resetting
    // MsgStrs restores "c0" but leaves "new" in form 1, so the text would still differ.
    if (std::string(t.name) != "a plural form") {
      EXPECT_EQ(ComposePo(*c), text) << t.name;
    }
  }
}

TEST(TextChecksumTest, APieceAtATimeGivesTheWholeTextsChecksum) {
  std::mt19937 rng(7);
  // The sizes lie on and around 64 to catch mistakes where a block is exactly full, one byte short
  // or one byte over, and 0 covers a text with no piece added at all.
  for (const std::size_t size : {0, 1, 63, 64, 65, 200, 4096, 100001}) {
    std::string text(size, '\0');
    for (char& ch : text) ch = static_cast<char>(rng());
    TextChecksummer pieces;
    for (std::size_t at = 0; at < size;) {
      // A piece can be 0 to 149 bytes long, so empty pieces occur too and must not change the
      // result. The loop still ends, because an empty draw is followed by another.
      const std::size_t n = std::min<std::size_t>(size - at, rng() % 150);
      pieces.Add(std::string_view(text).substr(at, n));
      at += n;
    }
    EXPECT_EQ(pieces.Finish(), TextChecksum(text)) << size;
    // A change in any one byte, block or tail, high bit or low, shows.
    for (std::size_t at = 0; at < std::min<std::size_t>(size, 200); ++at) {
      // The two values flip the lowest and the highest bit of the byte.
      for (const char flip : {'\x01', '\x80'}) {
        std::string changed = text;
        changed[at] = static_cast<char>(changed[at] ^ flip);
        EXPECT_NE(TextChecksum(changed), TextChecksum(text)) << size << " " << at;
      }
    }
  }
}

// Agreeing catalogs of every shape the reader and writer both understand:
// comments before and after references, continuation lines, LF or CR LF, one
// to three blank lines, a final line end or none.
std::string RandomAgreeingCatalog(std::mt19937& rng, int entries) {
  // Gives a number from 0 to n - 1, so pick(3) == 0 is true about one time in three. The order of
  // the draws decides the catalog, and adding one changes every text generated after it from the
  // same seed.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::string eol = pick(2) ? "\r\n" : "\n";
  // The pieces are already escaped as they must stand between quotes in a file. An unescaped one
  // would produce an entry that cannot be written and fail the SavesSlot check in the test that
  // uses this.
  const std::vector<std::string> pieces = {"",
                                           "Hello",
                                           "a \\\"quoted\\\" word",
                                           "%s of %d",
                                           "tab\\there",
                                           "C:\\\\dir\\\\",
                                           "  spaced  ",
                                           "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"};
  auto value = [&](const std::string& keyword) {
    std::string v = keyword + " \"" + pieces[pick(pieces.size())] + "\"" + eol;
    // Up to two further strings follow the first, each on its own line and half of them indented,
    // so a value can have one to three lines.
    for (int i = pick(3); i > 0; --i)
      v += std::string(pick(2) ? "  " : "") + "\"" + pieces[pick(pieces.size())] + "\"" + eol;
    return v;
  };
  std::string text = "# header" + eol + "msgid \"\"" + eol + "msgstr \"\"" + eol +
                     "\"Content-Type: text/plain; charset=UTF-8\\n\"" + eol;
  for (int i = 0; i < entries; ++i) {
    for (int b = 1 + pick(3); b > 0; --b) text += (pick(4) ? "" : "  ") + eol;
    if (pick(3) == 0) text += "#. extracted" + eol;
    // Each entry gets a reference of its own here, so entry i of the loop becomes slot i of the
    // loaded catalog.
    text += "#: src/f" + std::to_string(i) + ".c:" + std::to_string(i) + eol;
    if (pick(2)) text += "  #: src/more.c:1" + eol;
    if (pick(3) == 0) text += "#, c-format" + eol;
    if (pick(4) == 0) text += "msgctxt \"ctx\"" + eol;
    text += value("msgid") + value("msgstr");
  }
  // Cuts the whole line end, two bytes for CR LF, since dropping one byte would leave a stray CR
  // behind the last quote.
  if (pick(2)) text.resize(text.size() - eol.size());
  return text;
}

// The line ends of `text`: "\r\n", "\n", or "mixed" when it has both.
std::string LineEndsOf(const std::string& text) {
  bool crlf = false, lf = false;
  for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
    (i > 0 && text[i - 1] == '\r' ? crlf : lf) = true;
  // A text with no line end at all also gives "\n".
  return crlf && lf ? "mixed" : crlf ? "\r\n" : "\n";
}

TEST(PoWriterTest, AgreeingCatalogsChangeOnlyTheirEditedValues) {
  std::mt19937 rng(20261222);
  TempDir dir;
  const std::string prefix = dir.File("");
  auto ws = std::make_unique<po_fuzz::Workspace>();
  // The choices mix bare quotes and breaks of all three kinds with text that is already escaped.
  // Their breaks must come out as the file's own line end, which the LineEndsOf comparison below
  // checks.
  const std::vector<std::string> typed = {"new\r\n\"typed\" \\", "", "one\rtwo\nthree",
                                          std::string(300, 'w'), "\\\"quoted\\\""};
  for (int round = 0; round < 200; ++round) {
    const int entries = 1 + static_cast<int>(rng() % 12);
    const std::string text = RandomAgreeingCatalog(rng, entries);
    auto c = LoadText(dir, text);
    ASSERT_EQ(c->EntryCount(), entries) << text;
    ASSERT_EQ(ComposePo(*c), text);
    std::vector<int> edited;
    for (int s = 0; s < entries; ++s) {
      ASSERT_TRUE(c->SavesSlot(s)) << s << "\n" << text;
      if (rng() % 2) {
        // The slot number is appended, so even the empty choice becomes a text such as "3", and
        // two slots with the same choice cannot be mixed up unnoticed.
        c->MsgStrs.at(s) = typed[rng() % typed.size()] + std::to_string(s);
        edited.push_back(s);
      }
    }
    const std::string out = ComposePo(*c);
    // One kind of line end in, the same kind out.
    ASSERT_EQ(LineEndsOf(out), LineEndsOf(text)) << text;

    // Reading the saved file gives the same entries and translations back,
    // and only the edited entries' msgstr lines differ from the original.
    auto again = LoadText(dir, out, "again.po");
    for (int s = 0; s < entries; ++s) {
      ASSERT_EQ(again->MsgMods.at(s), c->MsgMods.at(s));
      ASSERT_EQ(again->MsgIds.at(s), c->MsgIds.at(s));
      // Both sides go through QuoteLines because a typed text comes back in its escaped spelling:
      // a bare quote is read again as \" and a lone LF as CR LF. Comparing the raw strings would
      // fail on those.
      ASSERT_EQ(MsgMod::QuoteLines(again->MsgStrs.at(s)), MsgMod::QuoteLines(c->MsgStrs.at(s)));
    }
    // Walks both texts in step, one position for each, as an edited value may have changed length.
    // If slot 2 is the first one edited, the first comparison covers the header and slots 0 and 1
    // up to the end of slot 2's msgstr keyword. Both positions then jump past the value. This
    // relies on the edited slots being in rising order, as the loop above collects them.
    std::size_t from_text = 0, from_out = 0;
    for (int s : edited) {
      const PoRecord& old_record = c->Record(s);
      const PoRecord& new_record = again->Record(s);
      ASSERT_EQ(out.substr(from_out, new_record.msgstr_keyword_end - from_out),
                text.substr(from_text, old_record.msgstr_keyword_end - from_text));
      from_text = old_record.msgstr.end;
      from_out = new_record.msgstr.end;
    }
    // Compares what follows the last edited value, or the whole text when no slot was edited.
    ASSERT_EQ(out.substr(from_out), text.substr(from_text));
    // An empty result means the round trip found nothing to report. One round in ten, 20 of the
    // 200, also passes the path prefix in the temporary directory.
    ASSERT_EQ(po_fuzz::CheckRoundTrip(text, *ws, round % 10 == 0 ? &prefix : nullptr), "") << text;
  }
}

TEST(SavePoTest, SavesAndReloadsTheSameTranslations) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(50));
  c->MsgStrs.at(7) = "seven \"7\"";
  PotMod::SavePo(dir.File("out.po"), *c);
  EXPECT_EQ(ReadBytes(dir.File("out.po")), ComposePo(*c));
  auto again = LoadText(dir, ReadBytes(dir.File("out.po")), "again.po");
  // MsgStrs holds a value as it is spelled in the file, so the quotes typed above come back with
  // their backslashes.
  EXPECT_EQ(again->MsgStrs.at(7), "seven \\\"7\\\"");
  EXPECT_EQ(again->MsgStrs.at(8), "old 8");
}

TEST(SavePoTest, AReadOnlyTargetIsRefusedAndKept) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(3));
  WriteBytes(dir.File("locked.po"), "keep me");
  // Only the file is locked and not its directory, so the save has to respect the target's own
  // permission and cannot count on the directory to refuse.
  std::filesystem::permissions(dir.File("locked.po"), std::filesystem::perms::owner_read);
  EXPECT_THROW(PotMod::SavePo(dir.File("locked.po"), *c), FileError);
  EXPECT_EQ(ReadBytes(dir.File("locked.po")), "keep me");
}

TEST(SavePoTest, ASaveThatFailsHalfWayLeavesTheOldFileWhole) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(500));
  const std::string original = ReadBytes(dir.File("in.po"));
  // Makes sure the file is well over the 8192 bytes allowed below, so the write is cut off in the
  // middle and does not simply finish.
  ASSERT_GT(original.size(), 20000u);

  // The file size limit stops the write part way, as a full disk would.
  bool failed = false;
  {
    // The braces end the limit's life before the checks that follow. The save goes onto the very
    // file that the catalog was loaded from.
    FileSizeLimit full_disk(8192);
    try {
      PotMod::SavePo(dir.File("in.po"), *c);
    } catch (const FileError& e) {
      // The flag is needed because nothing was edited: a save that succeeded would write the same
      // bytes, and the comparison with the original alone could not tell the two apart.
      failed = true;
      // The error must name the file the caller asked for, not some other file used on the way.
      EXPECT_EQ(e.path(), dir.File("in.po"));
    }
  }

  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadBytes(dir.File("in.po")), original);
  // Exactly one entry, in.po itself, may remain in the directory, so a half-written file left
  // beside it fails the test.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
