#pragma once

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "4_memory/memory_store.h"
#include "4_memory/source_index.h"
#include "4_memory/translated_verdicts.h"

struct pg_conn;
struct pg_result;

// The memory on a team's PostgreSQL server, so that every translator of the
// team sees what each saves. Similar sources are found as the local memory
// (SqliteStore) finds them, in an index of the sources held in memory and
// kept up with the server, so that both give the same suggestions. Writes go
// in by COPY and set-based statements.
// No call waits for the server longer than kTimeLimitMs and then
// kCancelWaitMs for the query it asked the server to stop: past that, or when
// the connection breaks, the call throws MemoryUnavailable, and so does every
// later one, unless the server stopped the query when asked: then a lookup of
// similar sources gives none, and any other call throws MemoryTimeout.
// Messages never hold the password.
class PostgresStore : public MemoryStore {
 public:
  static constexpr int kTimeLimitMs = 1000;
  static constexpr int kCancelWaitMs = 200;

  // Connects to the server named by the libpq connection string `url`
  // ("postgresql://user@host/db", "host=/run/db dbname=tm") and creates the
  // tables when missing. Throws MemoryUnavailable
  // when the server is down, refuses the login or does not answer in time.
  explicit PostgresStore(const std::string& url);
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  std::string Name() const override { return name_; }
  std::optional<SeededFile> Seeded(const std::string& path) override;
  void ReplaceSeeded(const std::string& path, const SeededFile& stamp,
                     const std::vector<MemoryUnit>& units) override;
  void Upsert(const std::vector<MemoryUnit>& units) override;
  std::vector<MemoryUnit> Exact(const std::vector<std::string>& languages, const std::string& msgid,
                                const std::string& msgid_plural) override;
  std::vector<MemoryUnit> Similar(const std::vector<std::string>& languages,
                                  const std::string& msgid, const std::vector<std::string>& words,
                                  int limit) override;
  std::vector<MemoryUnit> SimilarAtLeast(const std::vector<std::string>& languages,
                                         const std::string& msgid,
                                         const std::vector<std::string>& words, int limit,
                                         int least) override;
  // Shares with another PostgresStore of the same server and database.
  bool ShareIndexOf(MemoryStore& other) override;
  bool RanksBySimilarity() const override { return true; }
  void ForEach(const std::function<void(const MemoryUnit&)>& unit) override;
  std::int64_t SourceCount() override;
  std::int64_t TranslationCount() override;

  // `text` with the password of `url`, if it names one, blotted out.
  static std::string WithoutPassword(const std::string& text, const std::string& url);

 private:
  class Result;
  struct Param {
    std::string value;
    bool binary = false;
  };
  using Deadline = std::chrono::steady_clock::time_point;
  // Sends `sql` with `params` and reads its answer within `time_limit_ms`.
  Result Run(const std::string& sql, const std::vector<Param>& params, int time_limit_ms);
  // Runs `sql` as the statement prepared on this connection as `name`,
  // preparing it first when it is not yet.
  Result RunPrepared(const char* name, const std::string& sql, const std::vector<Param>& params,
                     int time_limit_ms);
  // Runs the COPY ... FROM STDIN statement `sql` with `data` as its input.
  void CopyIn(const std::string& sql, const std::string& data, int time_limit_ms);
  // Waits until a result can be read without blocking; past `deadline`,
  // cancels the query (clearing `held`) and throws.
  void AwaitReady(Deadline deadline, pg_result* held);
  // Reads every result of the query sent; throws for the first that failed.
  Result Collect(Deadline deadline);
  [[noreturn]] void Broken(const std::string& cause);
  // Adds or updates `units` through a staging table, with one COPY and two
  // set-based statements, inside the caller's transaction.
  void Load(const std::vector<MemoryUnit>& units);
  // Runs ANALYZE when a write made the tables much larger.
  void RefreshStatistics();
  void Transaction(const std::function<void()>& body);
  // Reads what is left of a cancelled query; true when the connection can
  // go on.
  bool Drained();
  // Brings what the server added since into the index of sources.
  void CatchUp();
  // Whether the server's source `source` has a translation into one of
  // `languages`.
  bool Translated(std::int64_t source, const std::vector<std::string>& languages);
  std::vector<MemoryUnit> Units(const char* name, const std::string& sql,
                                const std::vector<Param>& params);

  std::string url_;
  std::string name_;
  pg_conn* conn_ = nullptr;
  std::set<std::string> prepared_;  // names of the statements prepared on conn_
  bool stale_statistics_ = false;
  std::int64_t unanalyzed_ = 0;  // sources this store added since it last ran ANALYZE
  // The sources read from the server, by the place each has in server_ids
  // (from 1), and where reading stopped: the generation and id of the last.
  struct SourcesRead {
    SourceIndex index;
    std::vector<std::int64_t> server_ids;
    std::int64_t generation = 0;
    std::int64_t id = 0;
  };
  std::shared_ptr<SourcesRead> read_ = std::make_shared<SourcesRead>();
  bool read_shared_ = false;  // once shared, never changed again: copied first
  SourceIndex::Scratch scratch_;
  int index_page_ = 0;                   // how many sources a round trip reads at most
  std::int64_t server_generation_ = -1;  // when the verdicts were given
  // Whether a source has a translation into the languages asked last.
  TranslatedVerdicts verdicts_;
};
