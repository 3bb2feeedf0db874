/*
 * Sends memory calls to the team's store until it proves unavailable, and from then on to the
 * local one. Either carries the calls that may switch stores: when the team's store throws
 * MemoryUnavailable, FallBack drops it, opens the local store and leaves a message for TakeStatus,
 * and the same call is then run again locally. Whether team_ is set decides where a call goes.
 */
#include "4_memory/fallback_store.h"

#include "4_memory/memory_error.h"

FallbackStore::FallbackStore(const Opener& team, Opener local) : open_local_(std::move(local)) {
  try {
    // Only MemoryUnavailable leads to the local store; any other exception from the opener leaves
    // the constructor.
    team_ = team();
  } catch (const MemoryUnavailable& e) {
    FallBack(e.what());
  }
}

void FallbackStore::FallBack(const std::string& why) {
  // Nothing sets team_ again after this, so the session does not switch back even if the server
  // returns.
  team_.reset();
  local_ = open_local_();
  status_ = "The team memory cannot be used (" + why + "); suggestions come from the local memory.";
}

std::string FallbackStore::TakeStatus() {
  std::string status;
  // The swap empties status_, which is what makes each message be told once.
  status.swap(status_);
  return status;
}

template <typename Call>
auto FallbackStore::Either(Call call) -> decltype(call(std::declval<MemoryStore&>())) {
  // Other failures, such as MemoryTimeout or MemoryBusy, pass through to the caller and leave the
  // team's store in use.
  if (team_) {
    try {
      return call(*team_);
    } catch (const MemoryUnavailable& e) {
      FallBack(e.what());
    }
  }
  // Reached with no team store, or just after FallBack, when `call` runs a second time from its
  // beginning; it must therefore bear being repeated.
  return call(*local_);
}

std::string FallbackStore::Name() const { return team_ ? team_->Name() : local_->Name(); }

std::optional<SeededFile> FallbackStore::Seeded(const std::string& path) {
  return Either([&](MemoryStore& s) { return s.Seeded(path); });
}
void FallbackStore::ReplaceSeeded(const std::string& path, const SeededFile& stamp,
                                  const std::vector<MemoryUnit>& units) {
  Either([&](MemoryStore& s) { s.ReplaceSeeded(path, stamp, units); });
}
void FallbackStore::Upsert(const std::vector<MemoryUnit>& units) {
  Either([&](MemoryStore& s) { s.Upsert(units); });
}
std::vector<MemoryUnit> FallbackStore::Exact(const std::vector<std::string>& languages,
                                             const std::string& msgid,
                                             const std::string& msgid_plural) {
  return Either([&](MemoryStore& s) { return s.Exact(languages, msgid, msgid_plural); });
}
std::vector<MemoryUnit> FallbackStore::Similar(const std::vector<std::string>& languages,
                                               const std::string& msgid,
                                               const std::vector<std::string>& words, int limit) {
  return Either([&](MemoryStore& s) { return s.Similar(languages, msgid, words, limit); });
}
bool FallbackStore::ShareIndexOf(MemoryStore& other) {
  auto* const same = dynamic_cast<FallbackStore*>(&other);
  // A store of another kind has no team or local part to match, and sharing with itself would be
  // pointless.
  if (same == nullptr || same == this) return false;
  if (team_ && same->team_) {
    try {
      return team_->ShareIndexOf(*same->team_);
    } catch (const MemoryUnavailable&) {
      return false;  // each store falls back at its own next call
    }
  }
  // When one side is on its team store and the other on its local one, neither test holds and
  // nothing is shared.
  if (local_ && same->local_) return local_->ShareIndexOf(*same->local_);
  return false;
}
std::vector<MemoryUnit> FallbackStore::SimilarAtLeast(const std::vector<std::string>& languages,
                                                      const std::string& msgid,
                                                      const std::vector<std::string>& words,
                                                      int limit, int least) {
  return Either(
      [&](MemoryStore& s) { return s.SimilarAtLeast(languages, msgid, words, limit, least); });
}
// Asked directly, as in Name, because Either may replace the stores and so cannot be called from a
// const method.
bool FallbackStore::RanksBySimilarity() const {
  return team_ ? team_->RanksBySimilarity() : local_->RanksBySimilarity();
}
// If the team's store fails midway, the walk starts over on the local one, so `unit` may be given
// units of both.
void FallbackStore::ForEach(const std::function<void(const MemoryUnit&)>& unit) {
  Either([&](MemoryStore& s) { s.ForEach(unit); });
}
std::int64_t FallbackStore::SourceCount() {
  return Either([&](MemoryStore& s) { return s.SourceCount(); });
}
std::int64_t FallbackStore::TranslationCount() {
  return Either([&](MemoryStore& s) { return s.TranslationCount(); });
}
