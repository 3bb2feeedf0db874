/*
 * Checks the reader of binary .mo catalogs against files compiled by msgfmt. Good files in both
 * byte orders and several charsets must give their messages in UTF-8, with context and plural
 * forms split out. One good file is then cut short or overwritten in memory, and the reader must
 * answer with messages or with MemoryFormatError.
 */
#include <gtest/gtest.h>

#include <string>

#include "4_memory/memory_error.h"
#include "4_memory/mo_reader.h"
#include "tests/memory/memory_fixtures.h"
#include "tests/test_support.h"

namespace {

const std::string kMessages =
    "msgid \"Open\"\nmsgstr \"Ouvrir\"\n\n"
    "msgctxt \"menu\"\nmsgid \"File\"\nmsgstr \"Fichier\"\n\n"
    "msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d fichier\"\nmsgstr[1] \"%d "
    "fichiers\"\n\n"
    "msgid \"Line\\none\"\nmsgstr \"Ligne\\nune\"\n";

TEST(MoReader, ReadsBothByteOrders) {
  TempDir dir;
  for (bool big : {false, true}) {
    const std::string path = dir.File(big ? "big.mo" : "little.mo");
    CompileMo(PoHeader() + kMessages, path, big);
    const MoCatalog mo = ReadMo(ReadBytes(path), path);
    EXPECT_EQ(mo.charset, "UTF-8");
    EXPECT_EQ(mo.nplurals, 2);
    // The file holds five strings, but the header entry is not returned as a message; its charset
    // and nplurals are reported apart.
    ASSERT_EQ(mo.messages.size(), 4u) << path;
    // Looked up by msgid so that the test does not depend on the order in which messages are
    // stored.
    std::map<std::string, MoCatalog::Message> by_id;
    for (const auto& m : mo.messages) by_id[m.source.msgid] = m;
    EXPECT_EQ(by_id["Open"].forms, std::vector<std::string>{"Ouvrir"});
    EXPECT_EQ(by_id["File"].source.context, "menu");
    EXPECT_EQ(by_id["File"].forms, std::vector<std::string>{"Fichier"});
    EXPECT_EQ(by_id["%d file"].source.msgid_plural, "%d files");
    EXPECT_EQ(by_id["%d file"].forms, (std::vector<std::string>{"%d fichier", "%d fichiers"}));
    EXPECT_EQ(by_id["Line\none"].forms, std::vector<std::string>{"Ligne\nune"});
  }
}

TEST(MoReader, DecodesTheDeclaredCharset) {
  struct Case {
    const char* charset;
    std::string msgstr;  // in that charset
    const char* utf8;
  };
  const std::vector<Case> cases = {
      {"ISO-8859-1", "Fen\xeatre", "Fenêtre"},
      {"KOI8-R", "\xf0\xd2\xc1\xd7\xcb\xc1", "Правка"},
      {"CP1256", "\xe3\xe1\xdd", "ملف"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.File(std::string(c.charset) + ".mo");
    // The raw bytes go into the PO text unchanged, and the header's charset is what tells the
    // reader how to decode them.
    CompileMo(PoHeader(c.charset) + "msgid \"Window\"\nmsgstr \"" + c.msgstr + "\"\n", path);
    const MoCatalog mo = ReadMo(ReadBytes(path), path);
    ASSERT_EQ(mo.messages.size(), 1u) << c.charset;
    EXPECT_EQ(mo.messages[0].forms[0], c.utf8) << c.charset;
  }
}

// Whatever a damaged file holds, reading it either gives messages or throws
// MemoryFormatError, and never reads outside the bytes.
TEST(MoReader, DamagedFilesAreRefused) {
  TempDir dir;
  const std::string path = dir.File("a.mo");
  CompileMo(PoHeader() + kMessages, path);
  const std::string good = ReadBytes(path);
  EXPECT_THROW(ReadMo("", path), MemoryFormatError);
  EXPECT_THROW(ReadMo(std::string(40, '\0'), path), MemoryFormatError);
  std::string revision = good;
  // In a little-endian file the revision fills bytes 4 to 7 with the major number in the upper
  // half, so byte 6 is that number's low byte.
  revision[6] = 2;  // major revision 2
  EXPECT_THROW(ReadMo(revision, path), MemoryFormatError);
  for (std::size_t size = 0; size < good.size(); ++size) {
    try {
      ReadMo(good.substr(0, size), path);
    } catch (const MemoryFormatError& e) {
      // The message must name the file. An exception of another type is not caught here and fails
      // the test.
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
  }
  // Every word of the header and the tables set to a huge value.
  for (std::size_t at = 8; at + 4 <= 28 + 8 * 5 * 2 && at + 4 <= good.size(); at += 4) {
    // The loop runs from 8, past the magic number and revision, to 28 + 8 * 5 * 2 = 108: the
    // header, then two tables of 8-byte entries for five strings.
    std::string damaged = good;
    damaged.replace(at, 4, "\xff\xff\xff\x7f");
    try {
      ReadMo(damaged, path);
    } catch (const MemoryFormatError&) {
    }
  }
  // A string not ended by NUL.
  std::string unended = good;
  unended.back() = 'x';
  EXPECT_THROW(ReadMo(unended, path), MemoryFormatError);
}

}  // namespace
