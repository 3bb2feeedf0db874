#pragma once

#include <memory>
#include <string>

#include "4_memory/memory_store.h"

struct pg_conn;

// The memory on a team's PostgreSQL server, with a trigram index (pg_trgm, nearest sources first)
// of the sources, so that every translator of the team sees what each saves.
// No call waits for the server longer than kTimeLimitMs (and a moment to
// cancel): past it, or when the connection breaks, the call throws
// MemoryUnavailable, and so does every later one, unless the server stopped
// the query when asked: then a lookup of similar sources gives none, and any
// other call throws MemoryTimeout. Messages never hold the password.
class PostgresStore : public MemoryStore {
 public:
  static constexpr int kTimeLimitMs = 1000;

  // Connects to the server named by the libpq connection string `url`
  // ("postgresql://user@host/db", "host=/run/db dbname=tm") and creates the
  // tables and the pg_trgm extension when missing. Throws MemoryUnavailable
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
  Result Run(const std::string& sql, const std::vector<Param>& params, int time_limit_ms);
  [[noreturn]] void Broken(const std::string& cause);
  void Insert(const MemoryUnit& unit);
  void Transaction(const std::function<void()>& body);
  // Reads what is left of a cancelled query; true when the connection can
  // go on.
  bool Drained();
  std::vector<MemoryUnit> SimilarWithin(const std::vector<std::string>& languages,
                                        const std::string& msgid, int limit);
  std::vector<MemoryUnit> Units(const std::string& sql, const std::vector<Param>& params);

  std::string url_;
  std::string name_;
  pg_conn* conn_ = nullptr;
};
