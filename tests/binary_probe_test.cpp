// Refusing a binary file on its first MiB, before it is read whole.

#include "2_po_format/binary_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "3_catalog/catalog.h"
#include "3_catalog/pot_mod.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// The bytes of a literal, NULs included.
template <std::size_t N>
std::string S(const char (&text)[N]) {
  return std::string(text, N - 1);
}

TEST(BinaryProbeTest, ANulOutsideAQuotedStringIsBinary) {
  struct Case {
    const char* what;
    std::string head;
    bool binary;
  };
  const Case cases[] = {
      {"no NUL", "msgid \"a\"\nmsgstr \"b\"\n", false},
      {"empty", "", false},
      {"in a msgid", S("msgid \"a\0b\"\nmsgstr \"\"\n"), false},
      {"in a continued piece", S("msgstr \"\"\n\"\0\"\n"), false},
      {"after an escaped quote", S("msgid \"\\\"\0\"\n"), false},
      {"escaped by a backslash", S("msgid \"\\\0\"\n"), false},
      {"in an obsolete entry", S("#~ msgid \"\0\"\n"), false},
      {"between keyword and string", S("msgid\0\"a\"\n"), true},
      {"after the string", S("msgid \"a\"\0\n"), true},
      {"in a comment", S("# a\0b\n"), true},
      {"a line of NULs", S("\0\0\0\0"), true},
      {"in a string the line ends before it closes", S("msgid \"a\0\nb\"\n"), true},
      {"in a string the head ends before it closes", S("msgid \"a\0"), true},
      {"after a closed string and an open one", S("\"a\" \"b\0"), true},
      {"an ELF header",
       S("\x7f"
         "ELF\x02\x01\x01\0\0\0"),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HoldsNulOutsideQuotes(c.head), c.binary);
  }
}

// The bytes this process has read through read() and its kin so far.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// A sparse file of 2 GB of NULs is refused having read its first MiB; the
// catalog read before stays as it was.
TEST(BinaryProbeTest, ASparseFileIsRefusedOnItsFirstMebibyte) {
  TempDir dir;
  const std::string path = dir.File("sparse.po");
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 2LL << 30), 0);
    ::close(fd);
  }
  const std::string good = dir.File("good.po");
  WriteBytes(good, "#: a.c:1\nmsgid \"a\"\nmsgstr \"b\"\n");
  Catalog catalog;
  PotMod::LoadPo(good, catalog);
  const long long before = BytesRead();
  EXPECT_THROW(PotMod::LoadPo(path, catalog), NotACatalog);
  const long long read = BytesRead() - before;
  EXPECT_LE(read, static_cast<long long>(kBinaryProbeBytes) + 64 * 1024);
  EXPECT_EQ(catalog.MsgStrs.at(0), "b");
}

// A NUL past the first MiB, or inside a quoted string, refuses nothing: the
// file is read whole and saves byte for byte.
TEST(BinaryProbeTest, NulsThatDoNotRefuseAFileReadItWhole) {
  TempDir dir;
  std::string entries;
  for (int i = 0; entries.size() <= kBinaryProbeBytes; ++i)
    entries +=
        "\n#: a.c:" + std::to_string(i) + "\nmsgid \"m" + std::to_string(i) + "\"\nmsgstr \"\"\n";
  const std::string header =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  const std::string cases[] = {
      header + S("\n#: z.c:1\nmsgid \"a\0b\"\nmsgstr \"c\0d\"\n"),
      header + entries + S("\n# late\0\n"),
  };
  for (const std::string& text : cases) {
    WriteBytes(dir.File("in.po"), text);
    Catalog catalog;
    PotMod::LoadPo(dir.File("in.po"), catalog);
    EXPECT_EQ(catalog.PoText.size(), text.size());
    EXPECT_EQ(PotMod::ComposePo(catalog), text);
  }
  // gettext ends a string at its NUL, so the entry that holds one is kept as
  // it stands, and only that entry.
  Catalog catalog;
  WriteBytes(dir.File("in.po"), cases[0] + "\n#: z.c:2\nmsgid \"e\"\nmsgstr \"\"\n");
  PotMod::LoadPo(dir.File("in.po"), catalog);
  ASSERT_EQ(catalog.EntryCount(), 2);
  EXPECT_FALSE(catalog.SavesSlot(0));
  EXPECT_EQ(catalog.Record(0).kept, KeptReason::kNulByte);
  EXPECT_TRUE(catalog.SavesSlot(1));
}

// No real catalog is taken for a binary file.
TEST(BinaryProbeTest, EveryRealCatalogOpens) {
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(TRANSLATE_REAL_CATALOGS)) {
    if (entry.path().extension() != ".po") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++seen;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    EXPECT_FALSE(HoldsNulOutsideQuotes(std::string_view(text).substr(0, kBinaryProbeBytes)));
    Catalog catalog;
    try {
      PotMod::LoadPo(entry.path().string(), catalog);
    } catch (const NotACatalog& e) {
      ADD_FAILURE() << e.what();
    } catch (const std::exception&) {
      // Another reader's matter.
    }
  }
  EXPECT_GE(seen, 5);
}

}  // namespace
