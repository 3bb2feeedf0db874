#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "4_memory/memory_store.h"
#include "4_memory/memory_unit.h"

// One suggestion for an entry.
struct Suggestion {
  int score = 0;                   // 100 for the same source, else 0..99
  std::vector<std::string> forms;  // the translation, form by form
  MemoryOrigin origin;
  MemorySource source;  // what it translates
  std::string language;
};

// What seeding from the machine's compiled catalogs came to.
struct SeedReport {
  int files = 0;           // compiled catalogs found
  int read = 0;            // read now (new or changed since last time)
  int damaged = 0;         // skipped as damaged (counted once each time they change)
  std::int64_t pairs = 0;  // translations taken from the catalogs read now
};

// The translation memory over one store: suggestions for an entry, seeding
// from the machine's compiled catalogs, the translator's saved work. Texts
// are UTF-8 as gettext reads them (escapes decoded). One object serves one
// thread at a time. Every call throws what the store throws (see
// MemoryStore).
class TranslationMemory {
 public:
  // The most suggestions Lookup gives.
  static constexpr int kMaxSuggestions = 5;

  explicit TranslationMemory(std::unique_ptr<MemoryStore> store);

  MemoryStore& store() { return *store_; }

  // Up to `max` suggestions of at least `min_score` for `query` in
  // `language` (and what LanguageFallbacks adds to it), best first: by
  // score, then the translator's own before others, then the language itself
  // before its fallback. Identical translations are given once, with their
  // best origin. `forms` is the number of forms the entry has: a plural entry
  // (msgid_plural not empty) is suggested only translations of plural
  // sources with as many forms, any other entry only translations of other
  // entries. Exact matches are looked up first; only when they fill fewer
  // than `max` are similar sources ranked (see similarity.h). A query with a
  // different context scores 99 at most. No suggestions for language "".
  std::vector<Suggestion> Lookup(const std::string& language, const MemorySource& query,
                                 int forms = 1, int max = kMaxSuggestions, int min_score = 0);

  // Reads the compiled catalogs `locale_root`/<lang>/LC_MESSAGES/*.mo for
  // each <lang> of LanguageFallbacks(`language`), skipping those whose size
  // and modification time are as when they were last read. A damaged one is
  // skipped and counted. Calls `progress(done, files)` after each catalog
  // and stops early when `cancel` becomes true.
  SeedReport Seed(const std::string& locale_root, const std::string& language,
                  const std::function<void(int, int)>& progress = {},
                  const std::atomic<bool>* cancel = nullptr);

  // Adds or updates the translated, non-fuzzy entries of the catalog saved at
  // `po_path` as the translator's own work in `language`, dated `date`
  // ("2026-12-20"). The entries are read as gettext's msgfmt compiles them.
  // Returns how many were added or updated. Throws MemoryFormatError when
  // msgfmt cannot compile the file.
  int AddYours(const std::string& po_path, const std::string& language, const std::string& date);

 private:
  std::unique_ptr<MemoryStore> store_;
};

// Today's date as the translator's own work is dated: "2026-12-20".
std::string TodayForMemory();
