/*
 * Fills untranslated entries from the translation memory in two phases. Planning reads the session
 * on the calling thread, spreads the lookups over worker threads and returns the hits in slot
 * order. Applying then writes such a plan into the session as a single step; planning itself only
 * reads the session.
 */
#include "4_memory/pre_translate.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

std::vector<PreTranslation> PlanPreTranslation(
    const EditingSession& session, const std::string& language, int threshold,
    const std::function<std::unique_ptr<MemoryStore>()>& open, int threads) {
  const WorkLoop& work = session.work();
  std::vector<int> listed;
  std::vector<EntryQuery> queries;
  for (int slot = 0; slot < work.States().size(); ++slot) {
    if (work.States().At(slot) != EntryState::kUntranslated) continue;
    listed.push_back(slot);
    queries.push_back(QueryForEntry(session, slot));
  }
  // One place per query, in the order of `listed`. The shared counter hands each index to one
  // thread, so no two threads write the same element and no lock is needed.
  std::vector<std::optional<Suggestion>> best(queries.size());
  // One worker per 200 queries plus one, capped by `threads` and never below one: 450 queries with
  // 8 threads allowed give 450 / 200 + 1 = 3.
  const int workers =
      std::max(1, std::min<int>(threads, static_cast<int>(queries.size() / 200 + 1)));
  // One index of sources for all the threads: each store would read its own.
  std::vector<std::unique_ptr<MemoryStore>> stores;
  for (int i = 0; i < workers; ++i) {
    stores.push_back(open());
    if (i > 0) stores.back()->ShareIndexOf(*stores.front());
  }
  std::atomic<std::size_t> next = 0;
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto work_through = [&](std::unique_ptr<MemoryStore> store) {
    try {
      TranslationMemory memory(std::move(store));
      for (std::size_t i = next++; i < queries.size(); i = next++) {
        std::vector<Suggestion> found =
            memory.Lookup(language, queries[i].source, queries[i].forms, 1, threshold);
        if (!found.empty()) best[i] = std::move(found.front());
      }
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
      // Puts the counter at the end, so the other threads stop after the lookup they are in.
      next = queries.size();
    }
  };
  std::vector<std::thread> pool;
  for (int i = 1; i < workers; ++i) pool.emplace_back(work_through, std::move(stores[i]));
  work_through(std::move(stores.front()));
  for (std::thread& t : pool) t.join();
  // Rethrown only after the joins, because the threads use this function's locals by reference.
  if (failure) std::rethrow_exception(failure);

  std::vector<PreTranslation> plan;
  for (std::size_t i = 0; i < best.size(); ++i)
    if (best[i]) plan.push_back({listed[i], std::move(*best[i])});
  return plan;
}

int ApplyPreTranslation(EditingSession& session, const std::vector<PreTranslation>& plan) {
  int filled = 0;
  session.BeginStep();
  try {
    for (const PreTranslation& entry : plan) {
      const int forms = session.FormCount(entry.slot);
      bool stored = true;
      if (forms == 0) {
        session.Show(entry.slot);
        stored =
            session.Store(SuggestionBoxText(entry.suggestion, 0)).result == StoreResult::kStored;
      } else {
        // Stops at the first form that is not stored; the entry is then neither marked fuzzy nor
        // counted.
        for (int form = 0; form < forms && stored; ++form) {
          session.ShowForm(entry.slot, form);
          stored = session.Store(SuggestionBoxText(entry.suggestion, form)).result ==
                   StoreResult::kStored;
        }
      }
      if (stored && session.work().CanSetFuzzy(entry.slot)) {
        session.SetFuzzy(entry.slot, true);
        ++filled;
      }
    }
  } catch (...) {
    // The step must be closed on this path too, before the exception goes on.
    session.EndStep();
    session.ClearShown();
    throw;
  }
  session.EndStep();
  session.ClearShown();
  return filled;
}
