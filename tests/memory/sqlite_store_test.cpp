#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "4_memory/memory_error.h"
#include "4_memory/memory_location.h"
#include "4_memory/sqlite_store.h"
#include "4_memory/translation_memory.h"
#include "tests/memory/memory_fixtures.h"
#include "tests/test_support.h"

namespace {

TEST(MemoryLocation, DataHomeElseTheHomeFolder) {
  const std::string data = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  const std::string home = std::getenv("HOME");
  ::setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(DefaultMemoryPath(), "/data/home/translate/memory.sqlite");
  ::setenv("XDG_DATA_HOME", "relative", 1);
  EXPECT_EQ(DefaultMemoryPath(), home + "/.local/share/translate/memory.sqlite");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultMemoryPath(), home + "/.local/share/translate/memory.sqlite");
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
}

TEST(SqliteStore, ADamagedDatabaseIsSetAsideAndRebuilt) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> damage;
  };
  const std::vector<Case> cases = {
      {"not a database", [](const std::string& path) { WriteBytes(path, "hello, not SQLite"); }},
      {"pages overwritten",
       [](const std::string& path) {
         std::string bytes = ReadBytes(path);
         for (std::size_t at = 4096; at + 64 < bytes.size(); at += 4096)
           bytes.replace(at + 8, 48, std::string(48, '\x5a'));
         WriteBytes(path, bytes);
       }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.File("sub/memory.sqlite");
    {
      SqliteStore store(path, false);
      std::vector<MemoryUnit> units;
      for (int i = 0; i < 2000; ++i)
        units.push_back(SystemUnit("fr", "text number " + std::to_string(i), "texte"));
      store.Upsert(units);
    }
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    c.damage(path);
    const std::string damaged = ReadBytes(path);
    std::string aside;
    std::unique_ptr<SqliteStore> store = SqliteStore::OpenOrRebuild(path, &aside);
    ASSERT_FALSE(aside.empty()) << c.name;
    EXPECT_EQ(ReadBytes(aside), damaged) << c.name;
    EXPECT_EQ(store->SourceCount(), 0) << c.name;
    store->Upsert({SystemUnit("fr", "Quit", "Quitter")});
    EXPECT_EQ(store->SourceCount(), 1) << c.name;
  }
  // A sound database is kept.
  TempDir dir;
  const std::string path = dir.File("memory.sqlite");
  SqliteStore(path, false).Upsert({SystemUnit("fr", "Quit", "Quitter")});
  std::string aside;
  EXPECT_EQ(SqliteStore::OpenOrRebuild(path, &aside)->SourceCount(), 1);
  EXPECT_TRUE(aside.empty());
}

TEST(SqliteStore, AFullDiskFailsTheWriteAndKeepsWhatWasThere) {
  TempDir dir;
  const std::string path = dir.File("memory.sqlite");
  SqliteStore store(path, false);
  store.Upsert({SystemUnit("fr", "Quit", "Quitter")});
  std::vector<MemoryUnit> big;
  for (int i = 0; i < 3000; ++i)
    big.push_back(SystemUnit("fr",
                             "a long source text " + std::to_string(i) + std::string(300, 'x'),
                             std::string(300, 'y')));
  {
    FileSizeLimit limit(std::filesystem::file_size(path) + 64 * 1024);
    EXPECT_THROW(store.Upsert(big), MemoryFull);
  }
  TranslationMemory memory(std::make_unique<SqliteStore>(path, true));
  EXPECT_EQ(memory.Lookup("fr", {"", "Quit", ""}).at(0).forms[0], "Quitter");
  EXPECT_EQ(memory.store().SourceCount(), 1);
}

TEST(SqliteStore, AWriteWaitsForAnotherEditorAndIsSkippedPastTheTimeout) {
  TempDir dir;
  const std::string path = dir.File("memory.sqlite");
  SqliteStore store(path, false);
  store.Upsert({SystemUnit("fr", "Quit", "Quitter")});
  // Another editor holds the write lock past the busy timeout.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(store.Upsert({SystemUnit("fr", "Open", "Ouvrir")}), MemoryBusy);
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(SqliteStore::kBusyTimeoutMs - 100));
  // Reading goes on meanwhile, and what was stored stays.
  TranslationMemory reader(std::make_unique<SqliteStore>(path, false));
  EXPECT_EQ(reader.Lookup("fr", {"", "Quit", ""}).size(), 1u);
  // A lock released within the timeout is waited for.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  store.Upsert({SystemUnit("fr", "Open", "Ouvrir")});
  release.join();
  sqlite3_close(other);
  EXPECT_EQ(reader.Lookup("fr", {"", "Open", ""}).size(), 1u);
}

// Two stores of one memory read one index of sources, once; one that learns
// of a new source reads it into a copy of its own, so that the index the
// other may be reading on its thread never changes.
TEST(SqliteStore, StoresShareTheIndexOfSourcesAndCopyItBeforeItGrows) {
  TempDir dir;
  const std::string path = dir.File("memory.sqlite");
  SqliteStore first(path, false);
  SqliteStore second(path, false);
  first.Upsert({SystemUnit("fr", "Open the file", "Ouvrir le fichier")});
  ASSERT_TRUE(second.ShareIndexOf(first));
  EXPECT_EQ(second.Similar({"fr"}, "Open the files", {}, 5).size(), 1u);
  EXPECT_EQ(first.Similar({"fr"}, "Open the files", {}, 5).size(), 1u);
  const std::shared_ptr<const SourceIndex> shared = first.IndexOfSources();
  EXPECT_EQ(second.IndexOfSources(), shared);
  EXPECT_EQ(shared->size(), 1u);

  second.Upsert({SystemUnit("fr", "Open the folder", "Ouvrir le dossier")});
  EXPECT_EQ(second.Similar({"fr"}, "Open the folders", {}, 5).size(), 2u);
  EXPECT_NE(second.IndexOfSources(), shared);
  EXPECT_EQ(shared->size(), 1u);
  EXPECT_EQ(first.Similar({"fr"}, "Open the folders", {}, 5).size(), 2u);
  EXPECT_EQ(shared->size(), 1u);

  SqliteStore elsewhere(dir.File("other.sqlite"), false);
  EXPECT_FALSE(elsewhere.ShareIndexOf(first));
  EXPECT_FALSE(first.ShareIndexOf(first));
}

}  // namespace
