#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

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

// The longest a call may keep the editor's worker waiting for the server
// before it turns to the local memory: the time limit, the wait for the
// cancelled query, and what a loaded machine adds to waking a waiting thread.
constexpr auto kPatience =
    std::chrono::milliseconds(PostgresStore::kTimeLimitMs + PostgresStore::kCancelWaitMs + 800);

// The parent of the process whose /proc folder is `proc`, 0 when unknown.
long ParentPid(const std::filesystem::path& proc) {
  std::ifstream stat(proc / "stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t paren = line.rfind(')');
  if (paren == std::string::npos) return 0;
  std::istringstream rest(line.substr(paren + 1));
  char state = 0;
  long parent = 0;
  rest >> state >> parent;
  return parent;
}

class TeamMemory : public ::testing::Test {
 protected:
  std::unique_ptr<FallbackStore> Open(const std::string& url) {
    return std::make_unique<FallbackStore>([url] { return std::make_unique<PostgresStore>(url); },
                                           [this] {
                                             fell_back_ = Clock::now();
                                             return std::make_unique<SqliteStore>(
                                                 dir_.File("memory.sqlite"), false);
                                           });
  }
  // How long the caller waited for the team's server from `start`: until the
  // store turned to the local memory, whose own opening and lookup are the
  // local disk's time, not the network's.
  Clock::duration WaitedForTheServer(Clock::time_point start) const {
    EXPECT_NE(fell_back_, Clock::time_point()) << "the store never turned to the local memory";
    return fell_back_ - start;
  }
  TempDir dir_;
  Clock::time_point fell_back_{};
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
    fell_back_ = {};
    const auto start = Clock::now();
    std::unique_ptr<FallbackStore> store = Open(c.url);
    EXPECT_LE(WaitedForTheServer(start), kPatience) << c.name;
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
  EXPECT_LE(WaitedForTheServer(start), kPatience);
  EXPECT_FALSE(store->OnTeamStore());
  EXPECT_NE(store->TakeStatus().find("team memory"), std::string::npos);
  // What the translator saves now goes into the local memory.
  memory.store().Upsert({YoursUnit("fr", "Open", "Ouvrir")});
  TranslationMemory local(std::make_unique<SqliteStore>(dir_.File("memory.sqlite"), false));
  EXPECT_EQ(local.Lookup("fr", {"", "Open", ""}).size(), 1u);
}

// A server that stops answering, as a hung host does: the process serving
// the connection alone, or the whole server, which then cannot even take the
// request to stop the query.
TEST_F(TeamMemory, AServerThatStopsAnsweringIsLeftWithinTheTimeLimit) {
  SHARED_POSTGRES_OR_SKIP(cluster);
  for (const bool whole_server : {false, true}) {
    SCOPED_TRACE(whole_server ? "the whole server stops" : "the connection's process stops");
    const std::string url = cluster->NewDatabase();
    fell_back_ = {};
    auto owned = Open(url);
    FallbackStore* store = owned.get();
    TranslationMemory memory(std::move(owned));
    memory.store().Upsert({SystemUnit("fr", "Quit", "Quitter")});
    const std::size_t name_at = url.find("dbname=") + 7;
    const std::string database = url.substr(name_at, url.find(' ', name_at) - name_at);
    // Each connection has its own server process, a child of the server's
    // main one; this database has one. (Other tests may run clusters of
    // their own at the same time, with databases of the same names.)
    std::vector<pid_t> stopped;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::ifstream cmdline(entry.path() / "cmdline");
      std::string text;
      std::getline(cmdline, text);
      if (text.rfind("postgres: postgres " + database + " ", 0) == 0 &&
          ParentPid(entry.path()) == cluster->ServerPid())
        stopped.push_back(static_cast<pid_t>(std::stol(entry.path().filename())));
    }
    ASSERT_EQ(stopped.size(), 1u);
    if (whole_server) stopped.push_back(static_cast<pid_t>(cluster->ServerPid()));
    for (pid_t pid : stopped) ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const auto start = Clock::now();
    const auto found = memory.Lookup("fr", {"", "Quit", ""});
    for (pid_t pid : stopped) ::kill(pid, SIGCONT);
    // The server was waited for up to the time limit, and not much longer.
    EXPECT_GE(WaitedForTheServer(start), std::chrono::milliseconds(PostgresStore::kTimeLimitMs));
    EXPECT_LE(WaitedForTheServer(start), kPatience);
    EXPECT_FALSE(store->OnTeamStore());
    EXPECT_TRUE(found.empty());
  }
}

// The team's server and the local memory, holding the same real catalogs,
// give the same suggestions in the same order for their sources with a word
// left out. A second editor of the team finds similar sources the first one
// saved after its own first lookup.
TEST_F(TeamMemory, TheTeamsSuggestionsAreTheLocalOnes) {
  SHARED_POSTGRES_OR_SKIP(cluster);
  const std::string url = cluster->NewDatabase();
  TranslationMemory team(std::make_unique<PostgresStore>(url));
  TranslationMemory second(std::make_unique<PostgresStore>(url));
  TranslationMemory local(std::make_unique<SqliteStore>(dir_.File("local.sqlite"), false));
  const MemorySource asked{"", "Select the objects to align", ""};
  EXPECT_TRUE(second.Lookup("fr", asked).empty());
  for (const char* name : {"inkscape-fr.po", "gcc-fr.po"}) {
    const std::string po = dir_.File(name);
    WriteBytes(po, ReadBytes(std::string(TRANSLATE_SHARED_CATALOGS) + "/" + name));
    ASSERT_GT(team.AddYours(po, "fr", "2026-12-26"), 4000) << name;
    local.AddYours(po, "fr", "2026-12-26");
  }
  ASSERT_EQ(team.store().TranslationCount(), local.store().TranslationCount());

  // A store sharing the first's index of sources, as pre-translate's threads
  // do, finds what the first finds, and what is added after.
  auto sharing_store = std::make_unique<PostgresStore>(url);
  ASSERT_TRUE(sharing_store->ShareIndexOf(team.store()));
  TranslationMemory sharing(std::move(sharing_store));

  std::vector<MemorySource> queries{asked};
  std::vector<MemoryUnit> held;
  local.store().ForEach([&](const MemoryUnit& unit) { held.push_back(unit); });
  for (std::size_t i = 0; i < held.size(); i += 40) {
    MemorySource source = held[i].source;
    const std::size_t space = source.msgid.rfind(' ');
    if (space != std::string::npos) source.msgid.erase(space);
    queries.push_back(source);
  }
  auto texts = [](const std::vector<Suggestion>& found) {
    std::vector<std::string> texts;
    for (const Suggestion& s : found)
      texts.push_back(std::to_string(s.score) + " " + JoinForms(s.forms) + " [" + s.origin.Text() +
                      "] " + s.source.msgid);
    return texts;
  };
  int suggested = 0;
  for (const MemorySource& query : queries) {
    const auto expected = texts(local.Lookup("fr", query, 1, 5, 40));
    suggested += !expected.empty();
    EXPECT_EQ(texts(team.Lookup("fr", query, 1, 5, 40)), expected) << query.msgid;
    if (query.msgid.size() % 4 == 0) {
      EXPECT_EQ(texts(sharing.Lookup("fr", query, 1, 5, 40)), expected) << query.msgid;
    }
  }
  EXPECT_GT(suggested, static_cast<int>(queries.size()) / 2);
  EXPECT_EQ(texts(second.Lookup("fr", asked, 1, 5, 40)),
            texts(local.Lookup("fr", asked, 1, 5, 40)));
  EXPECT_FALSE(second.Lookup("fr", asked, 1, 5, 40).empty());
  const MemorySource added{"", "Select the objects to align on the page grid now", ""};
  team.store().Upsert({YoursUnit("fr", added.msgid, "Aligner")});
  const auto found = sharing.Lookup("fr", {"", "Select the objects to align on the page grid", ""});
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front().source, added);
}

}  // namespace
