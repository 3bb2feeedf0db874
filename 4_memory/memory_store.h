#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "4_memory/memory_unit.h"

// The size and modification time of a compiled catalog when it was read.
struct SeededFile {
  std::int64_t size = 0;
  std::int64_t mtime = 0;
  bool damaged = false;
};

// Where the memory's translations are kept: one interface, a local SQLite
// database (SqliteStore) or a team's PostgreSQL server (PostgresStore). A
// store serves one thread at a time; each thread opens its own (stores of
// several threads may share their index of sources: ShareIndexOf).
//
// Every call may throw MemoryUnavailable (the store cannot be reached),
// MemoryFull (its disk is full), MemoryBusy (a write waited longer than the
// busy timeout; nothing was written) or MemoryError.
class MemoryStore {
 public:
  virtual ~MemoryStore() = default;

  // A name for messages: the database's path, or the server's host and
  // database (never a password).
  virtual std::string Name() const = 0;

  // What was recorded of the compiled catalog at `path` when it was last
  // read, or nothing when it never was.
  virtual std::optional<SeededFile> Seeded(const std::string& path) = 0;
  // Replaces everything the compiled catalog at `path` gave before with
  // `units` (whose origin file is `path`) and records `stamp`, in one
  // transaction.
  virtual void ReplaceSeeded(const std::string& path, const SeededFile& stamp,
                             const std::vector<MemoryUnit>& units) = 0;

  // Adds each unit, or replaces the translation its source already has in its
  // language from the same origin (kind and file), in one transaction.
  virtual void Upsert(const std::vector<MemoryUnit>& units) = 0;

  // Every translation into one of `languages` of the source with exactly
  // this msgid and msgid_plural, whatever its context.
  virtual std::vector<MemoryUnit> Exact(const std::vector<std::string>& languages,
                                        const std::string& msgid,
                                        const std::string& msgid_plural) = 0;

  // Sources with a translation into one of `languages` whose msgid is like
  // `msgid` (`words` are its words, SourceWords), at most `limit` of them,
  // most alike first by the store's own measure; with every translation of
  // each into those languages.
  virtual std::vector<MemoryUnit> Similar(const std::vector<std::string>& languages,
                                          const std::string& msgid,
                                          const std::vector<std::string>& words, int limit) = 0;

  // Like Similar, but sources scoring below `least` by Similarity may be
  // left out: a store that ranks by it is spared their work.
  virtual std::vector<MemoryUnit> SimilarAtLeast(const std::vector<std::string>& languages,
                                                 const std::string& msgid,
                                                 const std::vector<std::string>& words, int limit,
                                                 int least) {
    (void)least;
    return Similar(languages, msgid, words, limit);
  }

  // True when Similar gives the sources most alike by Similarity itself
  // (similarity.h), so that a few suffice for the best suggestions; false
  // when its own measure only comes near, and many must be ranked again.
  virtual bool RanksBySimilarity() const { return false; }

  // Makes this store look up similar sources in one index of sources with
  // `other`, a store of the same memory and kind, instead of reading one of
  // its own: a task that looks up on several threads, each with its store,
  // then reads and holds the index once, when the first lookup needs it. Lookups only
  // read the index; what either store reads into it later, it reads into a
  // copy of its own. Neither store may be in use on another thread
  // meanwhile. Returns false, sharing nothing, when the stores cannot share;
  // throws what a lookup throws.
  virtual bool ShareIndexOf(MemoryStore& other) {
    (void)other;
    return false;
  }

  // Calls `unit` with every translation held, language by language.
  virtual void ForEach(const std::function<void(const MemoryUnit&)>& unit) = 0;

  // The number of distinct sources held, and of translations.
  virtual std::int64_t SourceCount() = 0;
  virtual std::int64_t TranslationCount() = 0;
};

// Forms as stored: joined by NUL bytes, as in a compiled catalog.
std::string JoinForms(const std::vector<std::string>& forms);
// The pieces of `joined` between its NUL bytes (one when it has none), as
// views into it.
std::vector<std::string_view> SplitForms(std::string_view joined);
