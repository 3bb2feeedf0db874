#pragma once

#include <functional>
#include <memory>
#include <string>

#include "4_memory/memory_store.h"

// A team's store with the local one behind it: the first time the team's
// store cannot be reached (on opening, or at any later call), every call from
// then on goes to the local store, the failed one included, so that nothing
// is lost and the session goes on; Status() then says so. Opening the local
// store waits until it is first needed.
class FallbackStore : public MemoryStore {
 public:
  using Opener = std::function<std::unique_ptr<MemoryStore>()>;

  // Opens the team's store with `team` (which throws MemoryUnavailable when
  // it cannot) and keeps `local` to open the local one.
  FallbackStore(const Opener& team, Opener local);

  // What the translator is told of a fall back, once: "" when there was none
  // since the last call. Never holds a password.
  std::string TakeStatus();
  // True while calls go to the team's store.
  bool OnTeamStore() const { return !local_; }

  std::string Name() const override;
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
  bool RanksBySimilarity() const override;
  // Shares between the two team stores, or the two local ones, when both
  // are open; a team store that cannot be reached shares nothing.
  bool ShareIndexOf(MemoryStore& other) override;
  void ForEach(const std::function<void(const MemoryUnit&)>& unit) override;
  std::int64_t SourceCount() override;
  std::int64_t TranslationCount() override;

 private:
  template <typename Call>
  auto Either(Call call) -> decltype(call(std::declval<MemoryStore&>()));
  void FallBack(const std::string& why);

  std::unique_ptr<MemoryStore> team_;
  std::unique_ptr<MemoryStore> local_;
  Opener open_local_;
  std::string status_;
};
