#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "4_memory/fallback_store.h"
#include "4_memory/memory_error.h"
#include "4_memory/postgres_store.h"
#include "4_memory/sqlite_store.h"
#include "4_memory/translation_memory.h"
#include "tests/memory/memory_fixtures.h"
#include "tests/memory/postgres_cluster.h"
#include "tests/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest any call may keep the editor's worker waiting for the server.
constexpr auto kPatience = std::chrono::milliseconds(PostgresStore::kTimeLimitMs + 700);

class TeamMemory : public ::testing::Test {
 protected:
  std::unique_ptr<FallbackStore> Open(const std::string& url) {
    return std::make_unique<FallbackStore>(
        [url] { return std::make_unique<PostgresStore>(url); },
        [this] { return std::make_unique<SqliteStore>(dir_.File("memory.sqlite"), false); });
  }
  TempDir dir_;
};

TEST_F(TeamMemory, ADownOrRefusingServerFallsBackToTheLocalMemory) {
  SHARED_POSTGRES_OR_SKIP(cluster);
  SqliteStore(dir_.File("memory.sqlite"), false).Upsert({SystemUnit("fr", "Quit", "Quitter")});
  struct Case {
    const char* name;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"no server there",
       "host=" + dir_.path().string() + " dbname=x user=postgres password=s3cr3t-pw"},
      {"login refused", cluster->Url("postgres", "nobody_here") + " password=s3cr3t-pw"},
      {"no such database", cluster->Url("no_such_database") + " password=s3cr3t-pw"},
      {"unknown host", "postgresql://user:s3cr3t-pw@host.invalid/db?connect_timeout=10"},
  };
  for (const Case& c : cases) {
    const auto start = Clock::now();
    std::unique_ptr<FallbackStore> store = Open(c.url);
    EXPECT_LE(Clock::now() - start, kPatience) << c.name;
    EXPECT_FALSE(store->OnTeamStore()) << c.name;
    const std::string status = store->TakeStatus();
    EXPECT_NE(status.find("team memory"), std::string::npos) << c.name << ": " << status;
    EXPECT_EQ(status.find("s3cr3t"), std::string::npos) << c.name << ": " << status;
    EXPECT_EQ(store->Name().find("s3cr3t"), std::string::npos) << c.name;
    TranslationMemory memory(std::move(store));
    EXPECT_EQ(memory.Lookup("fr", {"", "Quit", ""}).at(0).forms[0], "Quitter") << c.name;
  }
}

TEST_F(TeamMemory, TheTeamSharesWhatEachSaves) {
  SHARED_POSTGRES_OR_SKIP(cluster);
  const std::string url = cluster->NewDatabase();
  std::unique_ptr<FallbackStore> first = Open(url);
  ASSERT_TRUE(first->OnTeamStore()) << first->TakeStatus();
  EXPECT_EQ(first->Name().find("password"), std::string::npos);
  first->Upsert({YoursUnit("fr", "Quit", "Quitter")});
  TranslationMemory second(Open(url));
  EXPECT_EQ(second.Lookup("fr", {"", "Quit", ""}).at(0).origin.Text(),
            "yours: a-fr.po, 2026-12-20");
}

TEST_F(TeamMemory, AKilledServerLosesNothingAndBlocksNothing) {
  PostgresCluster cluster;
  if (!cluster.running()) GTEST_SKIP() << cluster.why_not();
  const std::string url = cluster.NewDatabase();
  auto owned = Open(url);
  FallbackStore* store = owned.get();
  TranslationMemory memory(std::move(owned));
  memory.store().Upsert({SystemUnit("fr", "Quit", "Quitter")});
  ASSERT_EQ(memory.Lookup("fr", {"", "Quit", ""}).size(), 1u);
  ASSERT_TRUE(store->OnTeamStore());

  cluster.Kill();
  const auto start = Clock::now();
  EXPECT_TRUE(memory.Lookup("fr", {"", "Quit", ""}).empty());  // the local memory is empty
  EXPECT_LE(Clock::now() - start, kPatience);
  EXPECT_FALSE(store->OnTeamStore());
  EXPECT_NE(store->TakeStatus().find("team memory"), std::string::npos);
  // What the translator saves now goes into the local memory.
  memory.store().Upsert({YoursUnit("fr", "Open", "Ouvrir")});
  TranslationMemory local(std::make_unique<SqliteStore>(dir_.File("memory.sqlite"), false));
  EXPECT_EQ(local.Lookup("fr", {"", "Open", ""}).size(), 1u);
}

TEST_F(TeamMemory, AServerThatStopsAnsweringIsLeftWithinTheTimeLimit) {
  SHARED_POSTGRES_OR_SKIP(cluster);
  const std::string url = cluster->NewDatabase();
  auto owned = Open(url);
  FallbackStore* store = owned.get();
  TranslationMemory memory(std::move(owned));
  memory.store().Upsert({SystemUnit("fr", "Quit", "Quitter")});
  // The server process that serves this connection stops, as a hung host does.
  const std::size_t name_at = url.find("dbname=") + 7;
  const std::string database = url.substr(name_at, url.find(' ', name_at) - name_at);
  long backend = 0;
  {
    // Each connection has its own server process; the newest one is ours.
    std::vector<long> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::ifstream cmdline(entry.path() / "cmdline");
      std::string text;
      std::getline(cmdline, text);
      if (text.rfind("postgres: postgres " + database + " ", 0) == 0)
        pids.push_back(std::stol(entry.path().filename()));
    }
    ASSERT_FALSE(pids.empty());
    backend = *std::max_element(pids.begin(), pids.end());
  }
  ASSERT_EQ(::kill(static_cast<pid_t>(backend), SIGSTOP), 0);
  const auto start = Clock::now();
  const auto found = memory.Lookup("fr", {"", "Quit", ""});
  const auto waited = Clock::now() - start;
  ::kill(static_cast<pid_t>(backend), SIGCONT);
  EXPECT_LE(waited, kPatience);
  EXPECT_FALSE(store->OnTeamStore());
  EXPECT_TRUE(found.empty());
}

}  // namespace
