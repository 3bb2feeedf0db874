#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "4_memory/memory_store.h"
#include "4_memory/source_index.h"
#include "4_memory/translated_verdicts.h"

struct sqlite3;
struct sqlite3_stmt;

// The memory in a local SQLite database, in WAL mode so that several editors
// can read and write it at once. A write waits up to the busy timeout for
// another editor's. Similar ranks by Similarity itself, over an index of the
// sources read at the first call and kept up with what is added since, by
// this store or another.
class SqliteStore : public MemoryStore {
 public:
  // How long a write waits for another editor's to end.
  static constexpr int kBusyTimeoutMs = 3000;
  // Similar gives every source scoring at least this among the best (see
  // SourceIndex::Best): the least score a suggestion shows with.
  static constexpr int kCompleteFrom = 40;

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
  std::vector<MemoryUnit> SimilarAtLeast(const std::vector<std::string>& languages,
                                         const std::string& msgid,
                                         const std::vector<std::string>& words, int limit,
                                         int least) override;
  bool RanksBySimilarity() const override { return true; }
  // Shares with another SqliteStore of the same path.
  bool ShareIndexOf(MemoryStore& other) override;
  void ForEach(const std::function<void(const MemoryUnit&)>& unit) override;
  std::int64_t SourceCount() override;
  std::int64_t TranslationCount() override;

  // The index of sources lookups go to now, the same for stores that share
  // one; nothing is read into it by this call.
  std::shared_ptr<const SourceIndex> IndexOfSources() const { return index_; }

 private:
  class Statement;
  Statement& Prepared(const char* sql);
  void Exec(const char* sql);
  [[noreturn]] void Fail(int rc, const std::string& doing) const;
  void Insert(const MemoryUnit& unit);
  void Transaction(const std::function<void()>& body);
  void CatchUp();
  bool Translated(std::int64_t source, const std::vector<std::string>& languages);

  std::string path_;
  sqlite3* db_ = nullptr;
  std::vector<std::pair<const char*, std::unique_ptr<Statement>>> statements_;
  std::shared_ptr<SourceIndex> index_ = std::make_shared<SourceIndex>();
  bool index_shared_ = false;  // once shared, never changed again: copied first
  // The stores that share an index with this one, until it has it.
  struct IndexGroup {
    std::mutex lock;
    std::shared_ptr<SourceIndex> index;  // once the first has read it
  };
  std::shared_ptr<IndexGroup> group_;
  SourceIndex::Scratch scratch_;
  std::int64_t data_version_ = -1;  // of the database when the index last caught up
  bool wrote_ = false;              // since then
  // Whether a source has a translation into the languages asked last.
  TranslatedVerdicts verdicts_;
};
