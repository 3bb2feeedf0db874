/*
 * Sorts each listed entry into kept, fuzzy, untranslated or translated, and keeps a running count
 * of each state. The constructor records which slots saving writes and which are fuzzy in the
 * file; later answers combine these with the catalog's toggles and texts. States are cached, so
 * after a change to the catalog Refresh must be called for that slot; SetFuzzy does so itself.
 * NextNeedingWork searches the cached states alone.
 */
#include "4_session/entry_state.h"

#include <stdexcept>

const char* StateName(EntryState state) {
  switch (state) {
    case EntryState::kKept:
      return "kept";
    case EntryState::kFuzzy:
      return "fuzzy";
    case EntryState::kUntranslated:
      return "untranslated";
    case EntryState::kTranslated:
      break;
  }
  return "translated";
}

EntryStates::EntryStates(const Catalog& catalog) {
  const std::int32_t count = catalog.EntryCount();
  if (count == 0) return;
  saves_.resize(static_cast<std::size_t>(count));
  fuzzy_in_file_.resize(static_cast<std::size_t>(count));
  for (std::int32_t slot = 0; slot < count; ++slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    saves_[s] = catalog.SavesSlot(slot);
    // A slot beyond the layout's listed entries counts as not fuzzy, and its record is never asked
    // for.
    fuzzy_in_file_[s] = s < catalog.Layout().listed.size() && catalog.Record(slot).fuzzy;
  }
  // StateOf reads the two tables filled above, so the states are worked out in a second pass.
  states_.resize(static_cast<std::size_t>(count));
  for (std::int32_t slot = 0; slot < count; ++slot) {
    states_[static_cast<std::size_t>(slot)] = StateOf(catalog, slot);
    Count(states_[static_cast<std::size_t>(slot)], 1);
  }
}

std::size_t EntryStates::Index(std::int32_t slot) const {
  if (slot < 0 || slot >= size())
    throw std::out_of_range("no listed entry in slot " + std::to_string(slot));
  return static_cast<std::size_t>(slot);
}

bool EntryStates::FuzzyInFile(std::int32_t slot) const { return fuzzy_in_file_[Index(slot)]; }

bool EntryStates::IsFuzzy(const Catalog& catalog, std::int32_t slot) const {
  const std::size_t s = Index(slot);
  // The toggle inverts the file's flag: fuzzy in the file and toggled gives not fuzzy.
  return fuzzy_in_file_[s] != catalog.Toggled(slot);
}

void EntryStates::SetFuzzy(Catalog& catalog, std::int32_t slot, bool fuzzy) {
  const std::size_t s = Index(slot);
  if (!saves_[s])
    throw std::invalid_argument("entry " + std::to_string(slot) + " is kept as it stands");
  // The catalog's toggle table may be shorter than the list, so it is grown before the slot is
  // written.
  if (catalog.FuzzyToggled.size() <= s) catalog.FuzzyToggled.resize(states_.size());
  // Setting the flag back to what the file has clears the toggle, leaving no change to save.
  catalog.FuzzyToggled[s] = fuzzy != fuzzy_in_file_[s];
  Refresh(catalog, slot);
}

std::int32_t EntryStates::NextNeedingWork(std::int32_t from, bool forward) const {
  const std::int32_t count = size();
  // A start outside the list is placed so that the first slot tried is 0 going forward, or the
  // last one going backward.
  if (from < 0 || from >= count) from = forward ? count - 1 : 0;
  for (std::int32_t step = 1; step <= count; ++step) {
    // Adding count keeps the remainder from being negative: with 5 entries, one step back from 0
    // gives 4. The starting slot is tried last, so it is returned when it alone needs work.
    const std::int32_t slot = ((forward ? from + step : from - step) % count + count) % count;
    const EntryState state = states_[static_cast<std::size_t>(slot)];
    if (state == EntryState::kFuzzy || state == EntryState::kUntranslated) return slot;
  }
  return -1;
}

void EntryStates::Refresh(const Catalog& catalog, std::int32_t slot) {
  const std::size_t s = Index(slot);
  // The old state leaves the counts before it is overwritten, so their sum stays the number of
  // entries.
  Count(states_[s], -1);
  states_[s] = StateOf(catalog, slot);
  Count(states_[s], 1);
}

EntryState EntryStates::StateOf(const Catalog& catalog, std::int32_t slot) const {
  const std::size_t s = static_cast<std::size_t>(slot);
  // The order decides: a kept entry stays kept even when fuzzy or empty, and a fuzzy one is fuzzy
  // whatever its text.
  if (!saves_[s]) return EntryState::kKept;
  if (IsFuzzy(catalog, slot)) return EntryState::kFuzzy;
  // A plural entry is finished only when every one of its forms is.
  if (catalog.Plurals.IsPlural(slot))
    return catalog.Plurals.AllFormsHoldText(slot) ? EntryState::kTranslated
                                                  : EntryState::kUntranslated;
  // A view: the states of a catalog just read make no string per entry.
  if (s >= catalog.MsgStrs.size())
    throw std::out_of_range("no translation in slot " + std::to_string(slot));
  if (IsUntranslated(catalog.MsgStrs.View(s))) return EntryState::kUntranslated;
  return EntryState::kTranslated;
}

void EntryStates::Count(EntryState state, int delta) {
  switch (state) {
    case EntryState::kKept:
      counts_.kept += delta;
      break;
    case EntryState::kFuzzy:
      counts_.fuzzy += delta;
      break;
    case EntryState::kUntranslated:
      counts_.untranslated += delta;
      break;
    case EntryState::kTranslated:
      counts_.translated += delta;
      break;
  }
}
