#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2_po_format/msg_mod.h"
#include "3_catalog/catalog.h"

// What each listed entry still needs, as the translator sees it.

// The first of these that holds is the entry's state.
enum class EntryState {
  kKept,          // saving will not write it (Catalog::SavesSlot is false)
  kFuzzy,         // its fuzzy flag is set
  kUntranslated,  // its translation holds nothing but line breaks
  kTranslated,    // otherwise
};

// "kept", "fuzzy", "untranslated" or "translated".
const char* StateName(EntryState state);

// How many listed entries are in each state.
struct StateCounts {
  std::int32_t translated = 0;
  std::int32_t fuzzy = 0;
  std::int32_t untranslated = 0;
  std::int32_t kept = 0;
};

// MsgMod::IsUntranslated, under the name the states have always used.
using MsgMod::IsUntranslated;

// The states of the listed entries of one catalog, read once and then kept up
// to date slot by slot by the commands that change a translation or a flag.
// It holds no reference to the catalog; each call is given the catalog it was
// built from.
class EntryStates {
 public:
  // No entries.
  EntryStates() = default;
  // Reads the state of every listed entry of `catalog` from its records: an
  // entry is fuzzy when its last "#," line holds the flag, as for gettext.
  explicit EntryStates(const Catalog& catalog);

  // The number of listed entries.
  std::int32_t size() const { return static_cast<std::int32_t>(states_.size()); }
  // The state of listed entry `slot`. Throws std::out_of_range for any other.
  EntryState At(std::int32_t slot) const { return states_.at(Index(slot)); }
  const StateCounts& Counts() const { return counts_; }

  // True when the file as read gives entry `slot` the fuzzy flag.
  bool FuzzyInFile(std::int32_t slot) const;
  // True when the entry's fuzzy flag is set now: as read, unless the
  // translator turned it over.
  bool IsFuzzy(const Catalog& catalog, std::int32_t slot) const;

  // Gives listed entry `slot` the fuzzy flag `fuzzy`, to be written on the next
  // save, and updates its state. Throws std::invalid_argument for an entry
  // that is kept as it stands, and std::out_of_range for an unlisted slot.
  void SetFuzzy(Catalog& catalog, std::int32_t slot, bool fuzzy);

  // The nearest entry after `from` (before it when `forward` is false) that is
  // untranslated or fuzzy, going round past either end and ending with `from`
  // itself; -1 when there is none. `from` may be -1 (no entry shown): the
  // search then starts at the first entry going forward, at the last going
  // back.
  std::int32_t NextNeedingWork(std::int32_t from, bool forward) const;

  // Reads the state of `slot` again after its translation changed.
  void Refresh(const Catalog& catalog, std::int32_t slot);

 private:
  std::size_t Index(std::int32_t slot) const;
  EntryState StateOf(const Catalog& catalog, std::int32_t slot) const;
  void Count(EntryState state, int delta);

  std::vector<EntryState> states_;
  std::vector<bool> saves_;
  std::vector<bool> fuzzy_in_file_;
  StateCounts counts_;
};
