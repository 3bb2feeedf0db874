// Files no editor should meet, and every one of them does sooner or later:
// each must give a clear exception or a faithful save, never a crash, a hang
// or a damaged file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>

#include "1_platform/file_error.h"
#include "2_po_format/binary_probe.h"
#include "3_catalog/catalog.h"
#include "3_catalog/pot_mod.h"
#include "tests/po_fixtures.h"

namespace {

// Loads `bytes` and, when that succeeds, saves without edits, which must give
// the same bytes, and loads the result again: the listed entries must come
// back the same. A refusal must be of a reading failure's own kind.
void ExpectFaithfulOrRefused(const TempDir& dir, const std::string& bytes, const char* name) {
  auto catalog = std::make_unique<Catalog>();
  WriteBytes(dir.File("h.po"), bytes);
  try {
    PotMod::LoadPo(dir.File("h.po"), *catalog);
  } catch (const NoEntries& e) {
    EXPECT_EQ(e.path(), dir.File("h.po")) << name;
    return;
  } catch (const NotACatalog& e) {
    EXPECT_EQ(e.path(), dir.File("h.po")) << name;
    EXPECT_TRUE(HoldsNulOutsideQuotes(std::string_view(bytes).substr(0, kBinaryProbeBytes)))
        << name;
    return;
  }
  PotMod::SavePo(dir.File("saved.po"), *catalog);
  ASSERT_EQ(ReadBytes(dir.File("saved.po")), bytes)
      << name << ": an unedited save changed the file";
  auto again = std::make_unique<Catalog>();
  PotMod::LoadPo(dir.File("saved.po"), *again);
  ASSERT_EQ(again->EntryCount(), catalog->EntryCount()) << name;
  for (int s = 0; s < catalog->EntryCount(); ++s) {
    ASSERT_EQ(again->MsgMods.at(s), catalog->MsgMods.at(s)) << name;
    ASSERT_EQ(again->MsgIds.at(s), catalog->MsgIds.at(s)) << name;
    ASSERT_EQ(again->MsgStrs.at(s), catalog->MsgStrs.at(s)) << name;
  }
}

TEST(HostileFilesTest, OddBytesAreReadFaithfullyOrRefusedClearly) {
  TempDir dir;
  const std::string ten_mb(10 << 20, 'x');
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"one line of 10 MB", "#: " + ten_mb},
      {"a translation of 10 MB", "#: a\nmsgid \"A\"\nmsgstr \"" + ten_mb + "\"\n"},
      {"nul bytes", std::string("#: a\0b\nmsgid \"\0\"\nmsgstr \"x\0y\"\n\n\0\n#: c\n", 37)},
      {"nul bytes inside quotes",
       std::string("#: a\nmsgid \"\0\"\nmsgstr \"x\0y\"\n\n#: c\nmsgid \"\\\0\"\n", 45)},
      {"utf-16 with a byte-order mark",
       std::string("\xff\xfe#\0:\0 \0a\0\n\0m\0s\0g\0i\0d\0 \0\"\0\"\0\n\0", 30)},
      {"cr-only line ends", "# header\r#: a\rmsgid \"A\"\rmsgstr \"x\"\r"},
      {"cr-only after a reference", "#: a\rmsgid \"A\"\rmsgstr \"x\"\r"},
      {"ends inside a quoted string", "#: a\nmsgid \"A\"\nmsgstr \"unterminated"},
      {"ends inside a continuation", "#: a\nmsgid \"A\"\nmsgstr \"\"\n\"more"},
      {"only a reference", "#:"},
      {"a continuation indented by a tab", "#: a\nmsgid \"A\"\nmsgstr \"\"\n\t\"Uno\"\n"},
      {"a continuation after a form feed", "#: a\nmsgid \"A\"\nmsgstr \"\"\n\f\"Uno\"\n"},
      {"a stray quoted line after a blank line", "#: a\nmsgid \"A\"\nmsgstr \"x\"\n\n\"Uno\"\n"},
      {"Shift_JIS values ending in 0x5C",
       "#: h\nmsgid \"\"\nmsgstr \"Content-Type: text/plain; charset=Shift_JIS\\n\"\n\n"
       "#: a\nmsgid \"A\"\nmsgstr \"\x95\x5c\"\n"},
  };
  for (const Case& c : cases) ExpectFaithfulOrRefused(dir, c.bytes, c.name);
}

TEST(HostileFilesTest, RandomBytesNeverBreakTheSaveGuarantee) {
  TempDir dir;
  std::mt19937 rng(4242);
  const std::string alphabet = "#:msgidtr\"\\ \r\n\n\n[]0_~|.,x\xd9\x85\0";
  for (int round = 0; round < 300; ++round) {
    std::string bytes = "#: start\n";
    const int size = 1 + static_cast<int>(rng() % 400);
    for (int i = 0; i < size; ++i)
      bytes += round % 3 == 0 ? static_cast<char>(rng() & 0xff) : alphabet[rng() % alphabet.size()];
    ExpectFaithfulOrRefused(dir, bytes, "random");
  }
}

// Seconds to load and save `text`.
double LoadAndSaveSeconds(const TempDir& dir, const std::string& text) {
  WriteBytes(dir.File("big.po"), text);
  const auto start = std::chrono::steady_clock::now();
  auto catalog = std::make_unique<Catalog>();
  PotMod::LoadPo(dir.File("big.po"), *catalog);
  PotMod::SavePo(dir.File("big-saved.po"), *catalog);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(HostileFilesTest, AHundredMegabyteCatalogStaysLinearAndSmallInMemory) {
  TempDir dir;
  const std::string small = ManyEntries(100000);
  std::string large;
  large.reserve(small.size() * 10);
  for (int i = 0; i < 20; ++i) large += small;
  ASSERT_GT(large.size(), 100u << 20);

  const double small_seconds = LoadAndSaveSeconds(dir, small);
  const double large_seconds = LoadAndSaveSeconds(dir, large);
  EXPECT_LT(large_seconds, 60 * small_seconds + 0.5)
      << "5 MB took " << small_seconds << " s, 110 MB took " << large_seconds << " s";
  const std::string saved = ReadBytes(dir.File("big-saved.po"));
  EXPECT_EQ(saved.substr(saved.size() - 1000), large.substr(large.size() - 1000));

  // The peak memory of a child that loads and saves it, against the file size.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    auto catalog = std::make_unique<Catalog>();
    PotMod::LoadPo(dir.File("big.po"), *catalog);
    PotMod::SavePo(dir.File("big-saved.po"), *catalog);
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    const double grown_mb = (after.ru_maxrss - before.ru_maxrss) / 1024.0;
    const double file_mb = static_cast<double>(large.size()) / (1 << 20);
    // The text read and the text composed, and each entry's table slots and
    // record: a few hundred bytes, whatever the file's size.
    const double entries = 20 * 100000;
    _exit(grown_mb < 2 * file_mb + entries * 320 / (1 << 20) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "loading and saving used more than twice the file's size and 320 bytes an entry";
}

}  // namespace
