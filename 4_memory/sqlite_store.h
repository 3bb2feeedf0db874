#pragma once

#include <memory>
#include <string>

#include "4_memory/memory_store.h"

struct sqlite3;
struct sqlite3_stmt;

// The memory in a local SQLite database with a full-text index (FTS5) of the
// sources, in WAL mode so that several editors can read and write it at once.
// A write waits up to the busy timeout for another editor's.
class SqliteStore : public MemoryStore {
 public:
  // How long a write waits for another editor's to end.
  static constexpr int kBusyTimeoutMs = 3000;

  // Opens the database at `path`, creating it and its folder when missing.
  // With `check`, the database is first checked (PRAGMA integrity_check).
  // Throws MemoryDamaged when the file is not a database or fails the check,
  // MemoryFull when the disk is full, MemoryUnavailable when it cannot be
  // opened or created otherwise.
  SqliteStore(const std::string& path, bool check);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // Opens the database at `path` as the constructor does with `check`; when
  // it is damaged, renames it (and its WAL files) to `path` +
  // ".damaged-<date and time>", sets `set_aside` to that name and starts an
  // empty one. Throws as the constructor does for other failures.
  static std::unique_ptr<SqliteStore> OpenOrRebuild(const std::string& path,
                                                    std::string* set_aside);

  std::string Name() const override { return path_; }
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

 private:
  class Statement;
  Statement& Prepared(const char* sql);
  void Exec(const char* sql);
  [[noreturn]] void Fail(int rc, const std::string& doing) const;
  void Insert(const MemoryUnit& unit);
  void Transaction(const std::function<void()>& body);

  std::string path_;
  sqlite3* db_ = nullptr;
  std::vector<std::pair<const char*, std::unique_ptr<Statement>>> statements_;
};
