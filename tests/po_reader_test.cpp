/*
 * Loads catalogs through real files and checks what the reader leaves in a Catalog: the header
 * lines, the parallel tables indexed by entry, the raw text and the declared charset. Most tests
 * start from LoadText, which fills a fresh catalog; those on reloading and failure call
 * PotMod::LoadPo again on a filled one, to see what is replaced, emptied or kept. Where saving
 * matters, the result of ComposePo or SavePo is compared byte for byte with the source text. The
 * tables hold display text, with pieces joined by CR LF and escapes left undecoded, while
 * Layout().header gives the decoded header.
 */
#include <gtest/gtest.h>

#include <functional>

#include "1_platform/file_error.h"
#include "2_po_format/binary_probe.h"
#include "3_catalog/catalog.h"
#include "3_catalog/header_charset.h"
#include "3_catalog/pot_mod.h"
#include "tests/po_fixtures.h"

namespace {

// Packs several irregular forms into one text: an indented second reference, strings wrapped over
// several lines, and keywords in capitals. Two tests share it, and their expected values depend on
// each line.
const char kTwoEntries[] =
    "# Header comment\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "#. extracted\n"
    "#: src/a.c:1\n"
    "  #: src/a.c:2\n"
    "#, c-format\n"
    "msgid \"Hello %s\"\n"
    "msgstr \"Bonjour %s\"\n"
    "\n"
    "#: src/b.c:7\n"
    "MSGID \"\"\n"
    "\"Hello \"\n"
    "\"world\\n\"\n"
    "MsgStr \"\"\n"
    "\"Bonjour \"\n"
    "\"monde\\n\"\n";

TEST(PoReaderTest, ReadsHeaderEntriesAndRawText) {
  TempDir dir;
  auto c = LoadText(dir, kTwoEntries);
  // The header entry's lines, its comment included.
  EXPECT_EQ(c->HeaderLines.at(0), "# Header comment");
  // Header lines keep their quotes and escapes and lose only the line end. The blank line after
  // the entry is not counted, hence four lines.
  EXPECT_EQ(c->HeaderLines.at(3), "\"Content-Type: text/plain; charset=UTF-8\\n\"");
  EXPECT_EQ(c->HeaderLines.size(), 4u);

  // Reference lines are joined with CR LF although the file uses LF, and the second one keeps its
  // indent.
  EXPECT_EQ(c->MsgMods.at(0), "#: src/a.c:1\r\n  #: src/a.c:2");
  EXPECT_EQ(c->MsgIds.at(0), "Hello %s");
  EXPECT_EQ(c->MsgStrs.at(0), "Bonjour %s");
  // The "#. extracted" line above the references does not appear in this cell.
  EXPECT_EQ(c->MsgComments.at(0), "#, c-format");

  EXPECT_EQ(c->MsgMods.at(1), "#: src/b.c:7");
  // The empty string on the keyword's line gives the leading CR LF, as each further string starts
  // a new line. The \n of the source stays a backslash and an n.
  EXPECT_EQ(c->MsgIds.at(1), "\r\nHello \r\nworld\\n");
  EXPECT_EQ(c->MsgStrs.at(1), "\r\nBonjour \r\nmonde\\n");
  EXPECT_EQ(c->MsgComments.at(1), "");
  // gettext takes no keyword in capitals: the entry is shown, and kept.
  EXPECT_TRUE(c->SavesSlot(0));
  EXPECT_FALSE(c->SavesSlot(1));

  // Being left out of saving does not remove an entry from the count: the one with capital
  // keywords is still listed.
  EXPECT_EQ(c->EntryCount(), 2);
  EXPECT_EQ(c->MsgMods.size(), 2u);
  EXPECT_EQ(c->PoText, kTwoEntries);
}

TEST(PoReaderTest, CrLfAndLfFilesReadAlike) {
  std::string crlf;
  for (const char* p = kTwoEntries; *p; ++p)
    crlf += (*p == '\n') ? std::string("\r\n") : std::string(1, *p);
  TempDir dir;
  auto lf_catalog = LoadText(dir, kTwoEntries, "lf.po");
  auto crlf_catalog = LoadText(dir, crlf, "crlf.po");
  // The tables must be equal because their own line breaks do not come from the file. Only PoText
  // shows which line ends it had.
  EXPECT_EQ(crlf_catalog->MsgMods, lf_catalog->MsgMods);
  EXPECT_EQ(crlf_catalog->MsgIds, lf_catalog->MsgIds);
  EXPECT_EQ(crlf_catalog->MsgStrs, lf_catalog->MsgStrs);
  EXPECT_EQ(crlf_catalog->MsgComments, lf_catalog->MsgComments);
  EXPECT_EQ(crlf_catalog->HeaderLines, lf_catalog->HeaderLines);
  EXPECT_EQ(crlf_catalog->PoText, crlf);
}

TEST(PoReaderTest, BlankLineRunsSeparateEntriesOnce) {
  TempDir dir;
  // The third gap mixes a line of spaces with a CR LF line, and both must count as blank. The
  // blank lines at the end of the text must not open a third entry.
  for (const std::string gap : {"\n", "\n\n\n", "\n  \n\r\n"}) {
    auto c = LoadText(
        dir, "#: a\nmsgid \"A\"\nmsgstr \"x\"\n" + gap + "#: b\nmsgid \"B\"\nmsgstr \"y\"\n\n\n");
    EXPECT_EQ(c->MsgIds.at(0), "A");
    EXPECT_EQ(c->MsgIds.at(1), "B");
    EXPECT_EQ(c->MsgStrs.at(1), "y");
    EXPECT_EQ(c->EntryCount(), 2);
  }
}

TEST(PoReaderTest, CommentLinesBelongToTheEntryTheyPrecede) {
  TempDir dir;
  auto c = LoadText(dir,
                    "#: a\nmsgid \"A\"\nmsgstr \"x\"\n\n#. note\n#: b\n#, fuzzy\n#| msgid \"Old\"\n"
                    "msgid \"B\"\nmsgstr \"y\"\n");
  EXPECT_EQ(c->MsgComments.at(0), "");
  // Nothing from after the blank line may reach entry 0. Of the comment lines before entry 1, the
  // cell holds just the last one: "#. note" and "#, fuzzy" are not in it.
  EXPECT_EQ(c->MsgComments.at(1), "#| msgid \"Old\"");
}

TEST(PoReaderTest, AFileEndingAfterItsMsgstrLineReadsWhole) {
  TempDir dir;
  // With the empty end the text stops right after the closing quote, so the last entry must be
  // completed by the end of the text and not by a line end.
  for (const std::string end : {"", "\n", "\r\n"}) {
    const std::string text = "#: a\nmsgid \"A\"\nmsgstr \"last\"" + end;
    auto c = LoadText(dir, text);
    EXPECT_EQ(c->MsgStrs.at(0), "last");
    EXPECT_EQ(c->PoText, text);
  }
}

TEST(PoReaderTest, EveryEntryOfALargeFileIsReadListedAndSaved) {
  // Far beyond what a table of fixed size would hold.
  constexpr int kEntries = 5000;
  TempDir dir;
  const std::string text = ManyEntries(kEntries);
  auto c = LoadText(dir, text);
  ASSERT_EQ(c->EntryCount(), kEntries);
  EXPECT_EQ(c->MsgIds.size(), static_cast<std::size_t>(kEntries));
  EXPECT_EQ(c->MsgIds.at(kEntries - 1), "id " + std::to_string(kEntries - 1));
  // at() throws one past the last entry, whereas SavesSlot below simply answers false for the same
  // index.
  EXPECT_THROW(c->MsgIds.at(kEntries), std::out_of_range);
  EXPECT_TRUE(c->SavesSlot(0));
  EXPECT_TRUE(c->SavesSlot(kEntries - 1));
  EXPECT_FALSE(c->SavesSlot(kEntries));
  // Composing without an edit must give back the very bytes that were read.
  EXPECT_EQ(PotMod::ComposePo(*c), text);
  // Edits at both ends, so that a mistake in the offsets of the text between them would show.
  c->MsgStrs.at(0) = "first";
  c->MsgStrs.at(kEntries - 1) = "last";
  const std::string saved = PotMod::ComposePo(*c);
  std::string expected = text;
  // rfind and find anchor each replacement at its own end of the text. The lengths 10 and 7 cover
  // the old values with their quotes, so everything but the two strings must stay as it was.
  expected.replace(expected.rfind("\"old 4999\""), 10, "\"last\"");
  expected.replace(expected.find("\"old 0\""), 7, "\"first\"");
  EXPECT_EQ(saved, expected);
  auto again = LoadText(dir, saved, "again.po");
  EXPECT_EQ(again->EntryCount(), kEntries);
  EXPECT_EQ(again->MsgStrs.at(kEntries - 1), "last");
}

TEST(PoReaderTest, TheCharsetComesFromTheHeaderEntryWhereverItIsRead) {
  const std::string header_entry =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  const std::string entry = "\n#: a.c:1\nmsgid \"A\"\nmsgstr \"\"\n";
  struct Case {
    const char* name;
    std::string text;
    std::string charset;
  };
  // The header is known by its empty msgid, not by its place or its lack of a reference. The last
  // two rows hold "charset=" in a comment and in an ordinary entry, and neither may count. The
  // second row is used again by index below.
  const std::vector<Case> cases = {
      {"header before the first reference", "# c\n" + header_entry + entry, "UTF-8"},
      {"header with a reference of its own", "# c\n#: src/x.c:1\n" + header_entry + entry, "UTF-8"},
      {"header with references and flags", "#: x.c:1\n#, fuzzy\n" + header_entry + entry, "UTF-8"},
      {"charset on the msgstr line", "#: h\nmsgid \"\"\nmsgstr \"charset=KOI8-R\\n\"\n" + entry,
       "KOI8-R"},
      {"CR LF header entry with a reference",
       "#: h\r\nmsgid \"\"\r\nmsgstr \"\"\r\n\"Content-Type: text/plain; "
       "charset=ISO-8859-7\\n\"\r\n" +
           entry,
       "ISO-8859-7"},
      {"no header entry", entry, ""},
      {"a charset in a comment only", "# charset=UTF-8\n" + entry, ""},
      {"a charset in an ordinary entry", entry + "\n#: b\nmsgid \"B\"\nmsgstr \"charset=X\"\n", ""},
  };
  TempDir dir;
  for (const Case& t : cases) {
    auto c = LoadText(dir, t.text);
    EXPECT_EQ(DeclaredCharset(*c), t.charset) << t.name;
  }
  // The charset is the one read: editing the header entry's translation does
  // not change it until the file is read again.
  auto c = LoadText(dir, cases[1].text);
  // A header with a reference line of its own is listed as an entry, here as slot 0, which is what
  // makes it editable through the table.
  c->MsgStrs.at(0) = "Content-Type: text/plain; charset=CP1256\\n";
  EXPECT_EQ(DeclaredCharset(*c), "UTF-8");
}

// gettext joins every string of a header line, not only the first: a header
// whose Plural-Forms stands as two strings on one line holds a valid rule,
// and Update Header must not offer to replace it.
TEST(PoReaderTest, AHeaderLineOfSeveralStringsReadsAsTheirJoin) {
  // Cut off after "&&", so this half alone is no valid expression. A reader that took just the
  // first string of the line would find a faulty rule.
  const std::string rule = "Plural-Forms: nplurals=4; plural=n==1 ? 0 : n==2 ? 1 : n>=3 && ";
  const std::string plural_entry =
      "\n#: a.c:1\nmsgid \"f\"\nmsgid_plural \"fs\"\n"
      "msgstr[0] \"a\"\nmsgstr[1] \"b\"\nmsgstr[2] \"c\"\nmsgstr[3] \"d\"\n";
  struct Case {
    const char* name;
    std::string value;  // the header entry's msgstr lines
    std::string header;
    std::string charset;
  };
  const std::vector<Case> cases = {
      {"two strings without a space between",
       "msgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"" + rule +
           "\"\"n<=10 ? 2 : 3;\\n\"\n",
       "Content-Type: text/plain; charset=UTF-8\n" + rule + "n<=10 ? 2 : 3;\n", "UTF-8"},
      {"a charset split by a space",
       "msgstr \"\"\n\"Content-Type: text/plain; charset=\" \"KOI8-R\\n\"\n\"" + rule +
           "n<=10 ? 2 : 3;\\n\"\n",
       "Content-Type: text/plain; charset=KOI8-R\n" + rule + "n<=10 ? 2 : 3;\n", "KOI8-R"},
      {"strings on the msgstr line, a tab between",
       "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\t\"" + rule +
           "\"  \"n<=10 ? 2 : 3;\\n\"\n",
       "Content-Type: text/plain; charset=UTF-8\n" + rule + "n<=10 ? 2 : 3;\n", "UTF-8"},
      {"CR LF line ends",
       "msgstr \"\"\r\n\"Content-Type: text/plain; charset=UTF-8\\n\"\r\n\"" + rule +
           "\" \"n<=10 ? 2 : 3;\\n\"\r\n",
       "Content-Type: text/plain; charset=UTF-8\n" + rule + "n<=10 ? 2 : 3;\n", "UTF-8"},
  };
  TempDir dir;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const std::string text = "msgid \"\"\n" + t.value + plural_entry;
    auto c = LoadText(dir, text);
    EXPECT_EQ(c->Layout().header, t.header);
    EXPECT_EQ(DeclaredCharset(*c), t.charset);
    // The origin is the telling check: the plural entry has four forms, so a fallback could also
    // arrive at 4.
    EXPECT_EQ(c->Plurals.rule().origin, PluralRule::Origin::kHeader) << c->Plurals.rule().problem;
    EXPECT_EQ(c->Plurals.rule().forms, 4);
    // Joining the strings for reading must not join them in the file: an unedited catalog keeps
    // its two strings on one line.
    EXPECT_EQ(PotMod::ComposePo(*c), text);
  }
}

// The tables make their texts from the catalog's text when first looked at:
// a catalog copied, moved or given another's table keeps its texts after the
// catalog it came from is gone.
TEST(PoReaderTest, TablesKeepTheirTextsWhenTheCatalogIsCopiedOrMoved) {
  const std::string text =
      "msgid \"\"\nmsgstr \"\"\n\n# note \n#: a\n#. x\n#: b\nmsgid \"\"\n\"A\"\n\"a\"\n"
      "msgstr \"x\"\n";
  // Looks at every table, and at MsgIds through both at() and View(), which must agree on the
  // text.
  const auto check = [](const Catalog& c, const char* how) {
    EXPECT_EQ(c.MsgMods.at(0), "#: a\r\n#: b") << how;
    EXPECT_EQ(c.MsgIds.at(0), "\r\nA\r\na") << how;
    EXPECT_EQ(c.MsgStrs.at(0), "x") << how;
    EXPECT_EQ(c.MsgComments.at(0), "#. x") << how;
    EXPECT_EQ(c.MsgIds.View(0), "\r\nA\r\na") << how;
  };
  TempDir dir;
  struct Case {
    const char* how;
    // Takes the source catalog by value of its unique_ptr, so the source is destroyed once keep
    // has returned. What comes back must stand without it.
    std::function<Catalog(std::unique_ptr<Catalog>)> keep;
  };
  const std::vector<Case> cases = {
      {"copied", [](std::unique_ptr<Catalog> c) { return Catalog(*c); }},
      {"moved", [](std::unique_ptr<Catalog> c) { return Catalog(std::move(*c)); }},
      {"copy-assigned",
       [](std::unique_ptr<Catalog> c) {
         Catalog kept;
         kept = *c;
         return kept;
       }},
      {"move-assigned",
       [](std::unique_ptr<Catalog> c) {
         Catalog kept;
         kept = std::move(*c);
         return kept;
       }},
      {"given its tables",
       [](std::unique_ptr<Catalog> c) {
         // Only the tables are handed over, not the text they were read from, so they must keep
         // that alive themselves. Three are copied and one is moved, which covers both ways.
         Catalog kept;
         kept.MsgMods = c->MsgMods;
         kept.MsgIds = c->MsgIds;
         kept.MsgStrs = std::move(c->MsgStrs);
         kept.MsgComments = c->MsgComments;
         return kept;
       }},
  };
  for (const Case& t : cases) {
    const Catalog kept = t.keep(LoadText(dir, text));
    check(kept, t.how);
  }
  // Read once before copying, too.
  auto c = LoadText(dir, text);
  // Looking at the cells first makes their texts before the copy, the opposite of the cases above,
  // where the copy is made from untouched tables.
  check(*c, "read");
  const Catalog copy = *c;
  // Destroys the source before the copy is checked, so a reference back into it would show.
  c.reset();
  check(copy, "read, then copied");
}

TEST(PoReaderTest, ASecondShorterFileLeavesNothingOfTheFirst) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(5));
  WriteBytes(dir.File("short.po"), ManyEntries(2));
  // Loads into the same catalog: the tables must shrink from five entries to two, with no old
  // cells behind them.
  PotMod::LoadPo(dir.File("short.po"), *c);
  EXPECT_EQ(c->EntryCount(), 2);
  for (const CatalogTable* table : {&c->MsgMods, &c->MsgIds, &c->MsgStrs, &c->MsgComments})
    EXPECT_EQ(table->size(), 2u);
  EXPECT_EQ(c->HeaderLines.size(), 2u);
}

TEST(PoReaderTest, FailuresSayWhichFileAndLeaveThePreviousText) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(3), "good.po");
  const std::string previous = c->PoText;

  // The obsolete "#~" lines do not count as an entry, so this file has a header and nothing to
  // list.
  WriteBytes(dir.File("noref.po"),
             "# header\nmsgid \"\"\nmsgstr \"\"\n\n#~ msgid \"A\"\n#~ msgstr \"x\"\n");
  // Written as try and catch because the path in the exception is checked as well.
  try {
    PotMod::LoadPo(dir.File("noref.po"), *c);
    FAIL() << "expected NoEntries";
  } catch (const NoEntries& e) {
    EXPECT_EQ(e.path(), dir.File("noref.po"));
  }
  // After NoEntries the header lines and the tables are empty, yet PoText still holds the previous
  // file. The two are then out of step until the next successful load, such as the one of tall.po
  // below.
  EXPECT_TRUE(c->HeaderLines.empty());
  EXPECT_TRUE(c->MsgIds.empty());
  EXPECT_EQ(c->PoText, previous);

  WriteBytes(dir.File("empty.po"), "");
  EXPECT_THROW(PotMod::LoadPo(dir.File("empty.po"), *c), NoEntries);

  // Any number of lines before the first entry, and a header of any length.
  WriteBytes(dir.File("tall.po"), std::string(5000, '\n') + "#\n#: a\nmsgid \"A\"\nmsgstr \"x\"\n");
  PotMod::LoadPo(dir.File("tall.po"), *c);
  EXPECT_TRUE(c->HeaderLines.empty());
  EXPECT_EQ(c->MsgIds.at(0), "A");
  std::string tall_header = "msgid \"\"\nmsgstr \"\"\n";
  for (int i = 0; i < 5000; ++i) tall_header += "\"Field-" + std::to_string(i) + ": x\\n\"\n";
  WriteBytes(dir.File("tall.po"), tall_header + "\n#: a\nmsgid \"A\"\nmsgstr \"x\"\n");
  PotMod::LoadPo(dir.File("tall.po"), *c);
  // 5,000 fields and the msgid and msgstr lines make 5,002, so the last field, Field-4999, stands
  // at index 5001.
  EXPECT_EQ(c->HeaderLines.size(), 5002u);
  EXPECT_EQ(c->HeaderLines.at(5001), "\"Field-4999: x\\n\"");
}

TEST(PoReaderTest, AMissingFileLeavesTheCatalogUnchanged) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(3));
  // Unlike NoEntries, a file that cannot be read must leave the tables as they were, so the old
  // entries are still there to work with.
  EXPECT_THROW(PotMod::LoadPo(dir.File("missing.po"), *c), FileError);
  EXPECT_EQ(c->MsgIds.at(2), "id 2");
  EXPECT_EQ(c->EntryCount(), 3);
}

TEST(PoReaderTest, HostileBytesAreReadAndSavedFaithfullyOrRefusedByKind) {
  TempDir dir;
  // What loading must do: read the bytes, find no entry in them, or refuse them as no catalog at
  // all.
  enum class Outcome { kReads, kNoEntries, kBinary };
  struct Case {
    const char* name;
    std::string bytes;
    Outcome outcome;
  };
  // Texts with NUL bytes are given with their length, as the string would otherwise end at the
  // first NUL; the length must follow each change of the text. A NUL inside quotes is read and
  // saved, while one in a reference line makes the file binary. An unterminated msgid still counts
  // as an entry.
  const std::vector<Case> cases = {
      {"nul bytes in quotes", std::string("#: a\nmsgid \"\0\"\nmsgstr \"\0\"\n", 26),
       Outcome::kReads},
      {"a nul byte in a reference", std::string("#: a\0\nmsgid \"\0\"\nmsgstr \"\0\"\n", 27),
       Outcome::kBinary},
      {"utf-16 with a byte-order mark", std::string("\xff\xfe#\0:\0 \0a\0\n\0", 12),
       Outcome::kBinary},
      {"CR-only line ends: one comment line", "#: a\rmsgid \"A\"\rmsgstr \"x\"\r",
       Outcome::kNoEntries},
      {"an unterminated msgid", "#: a\nmsgid \"A\nmsgstr \"unterminated", Outcome::kReads},
      {"a lone quote after a reference", "#:\n\"\n", Outcome::kNoEntries},
      {"an unterminated msgid alone", "#:\nmsgid \"x\n", Outcome::kReads},
      {"one line of a megabyte", "#:" + std::string(1 << 20, 'x'), Outcome::kNoEntries},
      {"a msgid of a megabyte", "msgid \"" + std::string(1 << 20, 'x') + "\"\nmsgstr \"\"",
       Outcome::kReads},
  };
  for (const Case& t : cases) {
    auto c = std::make_unique<Catalog>();
    WriteBytes(dir.File("h.po"), t.bytes);
    if (t.outcome == Outcome::kNoEntries) {
      EXPECT_THROW(PotMod::LoadPo(dir.File("h.po"), *c), NoEntries) << t.name;
      continue;
    }
    if (t.outcome == Outcome::kBinary) {
      EXPECT_THROW(PotMod::LoadPo(dir.File("h.po"), *c), NotACatalog) << t.name;
      continue;
    }
    ASSERT_NO_THROW(PotMod::LoadPo(dir.File("h.po"), *c)) << t.name;
    PotMod::SavePo(dir.File("h2.po"), *c);
    // Saving without an edit must reproduce even malformed text exactly, such as a string that is
    // never closed.
    EXPECT_EQ(ReadBytes(dir.File("h2.po")), t.bytes) << t.name;
    auto again = std::make_unique<Catalog>();
    // Reading the saved file again must give the same tables, so repeated saving cannot drift.
    PotMod::LoadPo(dir.File("h2.po"), *again);
    EXPECT_EQ(again->MsgStrs, c->MsgStrs) << t.name;
    EXPECT_EQ(again->MsgIds, c->MsgIds) << t.name;
  }
}

}  // namespace
