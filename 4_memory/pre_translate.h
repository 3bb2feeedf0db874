#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "4_memory/entry_query.h"
#include "4_memory/memory_store.h"
#include "4_memory/translation_memory.h"
#include "4_session/editing_session.h"

// Pre-translation: every untranslated entry that has a suggestion at or above
// a threshold gets the best one, marked fuzzy for the translator to review.

// One entry to fill and what fills it.
struct PreTranslation {
  int slot = -1;
  Suggestion suggestion;
};

// The untranslated entries of the session's catalog (read-only and fuzzy
// ones left out) whose best suggestion in `language` scores at least
// `threshold`, with that suggestion, in slot order. The lookups are spread
// over `threads` threads, each with a store of its own from `open` (called
// on this thread), the stores sharing one index of sources where they can
// (MemoryStore::ShareIndexOf). Throws what the stores throw.
std::vector<PreTranslation> PlanPreTranslation(
    const EditingSession& session, const std::string& language, int threshold,
    const std::function<std::unique_ptr<MemoryStore>()>& open, int threads);

// Stores each planned suggestion as the entry's translation, form by form
// for a plural entry, through the session as a typed translation is stored,
// and marks the entry fuzzy. An entry whose text the catalog's charset cannot
// hold is left as it was. The whole plan is one step, which one Undo takes
// back. Leaves no entry shown. Returns how many entries were filled.
int ApplyPreTranslation(EditingSession& session, const std::vector<PreTranslation>& plan);
