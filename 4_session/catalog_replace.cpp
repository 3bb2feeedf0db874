/*
 * Walks a catalog slot by slot, decoding stored bytes with the codec and running a TextPattern
 * over the decoded text. The planning walk gives each entry with a match one verdict and encodes
 * the results back to bytes; the finding walk stops at the first entry that holds a match. Both
 * skip empty translations and handle a plain entry as the single form -1.
 */
#include "4_session/catalog_replace.h"

#include "4_session/edit_history.h"

namespace {

int FormsOf(const Catalog& catalog, std::int32_t slot) { return catalog.Plurals.FormCount(slot); }

}  // namespace

ReplacePlan PlanReplaceAll(const Catalog& catalog, const CatalogCodec& codec,
                           const TextPattern& pattern, const QString& replacement) {
  ReplacePlan plan;
  if (pattern.MatchesNothing()) return plan;
  const std::int32_t count = catalog.EntryCount();
  for (std::int32_t slot = 0; slot < count; ++slot) {
    const int forms = FormsOf(catalog, slot);
    const bool writable = catalog.SavesSlot(slot);
    bool matched = false, changed = false, refused = false;
    std::vector<PlannedReplacement> entry;
    int entry_matches = 0;
    // With forms the loop runs from 0 to forms - 1; without any it starts at -1 and runs once,
    // since -1 < 0, so a plain entry takes the same path.
    for (int form = forms > 0 ? 0 : -1; form < forms; ++form) {
      const std::string& bytes = TranslationOf(catalog, slot, form);
      if (bytes.empty()) continue;
      bool clean = true;
      const QString text = codec.Decode(bytes, &clean);
      int matches = 0;
      const QString replaced = pattern.ReplaceAll(text, replacement, &matches);
      if (matches == 0) continue;
      matched = true;
      if (!writable) break;
      const std::optional<std::string> encoded = codec.Encode(replaced);
      // One form that cannot be written drops the whole entry: what earlier forms put in `entry`
      // never reaches the plan, so a plural entry is not replaced in part.
      if (!clean || !encoded) {
        refused = true;
        break;
      }
      entry_matches += matches;
      // A result with the same bytes is no change; an entry where that holds for every match is
      // counted nowhere.
      if (*encoded == bytes) continue;
      changed = true;
      entry.push_back(PlannedReplacement{slot, form, *encoded});
    }
    if (!matched) continue;
    if (!writable) {
      ++plan.read_only;
    } else if (refused) {
      ++plan.unwritable;
    } else if (changed) {
      ++plan.entries;
      plan.matches += entry_matches;
      for (PlannedReplacement& change : entry) plan.changes.push_back(std::move(change));
    }
  }
  return plan;
}

namespace {

bool EntryMatches(const Catalog& catalog, const CatalogCodec& codec, const TextPattern& pattern,
                  std::int32_t slot) {
  const std::size_t s = static_cast<std::size_t>(slot);
  auto matches = [&](const std::string& bytes) {
    return !bytes.empty() && pattern.Matches(codec.Decode(bytes));
  };
  const int forms = FormsOf(catalog, slot);
  if (matches(catalog.MsgIds.at(s)) || matches(catalog.MsgMods.at(s)) ||
      matches(catalog.MsgComments.at(s)))
    return true;
  if (forms > 0 && matches(catalog.Plurals.Entry(slot)->msgid_plural)) return true;
  for (int form = forms > 0 ? 0 : -1; form < forms; ++form)
    if (matches(TranslationOf(catalog, slot, form))) return true;
  return false;
}

}  // namespace

std::int32_t FindMatching(const Catalog& catalog, const CatalogCodec& codec,
                          const TextPattern& pattern, std::int32_t from) {
  const std::int32_t count = catalog.EntryCount();
  if (count == 0 || pattern.MatchesNothing()) return -1;
  if (from < 0 || from >= count) from = count - 1;
  // With 5 entries and `from` 3 the slots tried are 4, 0, 1, 2, 3; a `from` out of range became 4
  // above, so the search then starts at 0.
  for (std::int32_t step = 1; step <= count; ++step) {
    const std::int32_t slot = (from + step) % count;
    if (EntryMatches(catalog, codec, pattern, slot)) return slot;
  }
  return -1;
}

int FormMatching(const Catalog& catalog, const CatalogCodec& codec, const TextPattern& pattern,
                 std::int32_t slot) {
  const int forms = FormsOf(catalog, slot);
  for (int form = 0; form < forms; ++form)
    if (pattern.Matches(codec.Decode(catalog.Plurals.Form(slot, form)))) return form;
  return -1;
}
