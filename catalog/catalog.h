#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/plural_forms.h"
#include "catalog/po_layout.h"
#include "catalog/replacement.h"

// One text per slot, as many slots as the file needs; a slot without content
// holds the empty text. Multi-line texts hold their lines joined by CR LF.
// Access slots with .at(), which throws std::out_of_range past the last one.
using CatalogTable = std::vector<std::string>;

struct Catalog;
namespace PotMod {
void ReadPo(std::string text, Catalog& catalog, const std::string& path);
}

// The open PO or POT file in memory. Slot i of the entry tables describes
// entry i of the file, counted from 0 after the header.
struct Catalog {
  CatalogTable MsgMods;      // reference lines ("#:") of each entry, as read
  CatalogTable MsgIds;       // msgid of each entry, its quoted pieces unquoted
  CatalogTable MsgStrs;      // msgstr of each entry: the translation
  CatalogTable MsgComments;  // last comment line of each entry, trimmed
  CatalogTable HeaderLines;  // the lines before the first reference line
  std::string PoText;        // the whole file as read, the template for saving
  std::string PoPath;        // the full path of the current file

  // Where the entries stand in the text last read into this catalog. Only
  // reading sets it (PotMod::ReadPo and LoadPo); a failed reading empties it.
  const PoLayout& Layout() const { return layout_; }

  // True when the tables and Layout() were read from PoText as it stands now;
  // false before any reading, after a failed one, and once PoText has been
  // set or changed by hand. Linear in the size of PoText.
  bool ReadFromPoText() const;

  // The entries whose fuzzy flag the translator turned over since the file
  // was read, by slot: saving rewrites the flag lines of these entries alone.
  // Shorter than the tables (down to empty) where no flag was turned over.
  std::vector<bool> FuzzyToggled;

  // True when the translator turned over the fuzzy flag of `slot`.
  bool Toggled(std::int32_t slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < FuzzyToggled.size() &&
           FuzzyToggled[static_cast<std::size_t>(slot)];
  }

  // The forms of the plural entries and the rule they follow, beside the
  // tables, which hold of a plural entry only what they hold of any other.
  // A plural entry's translation is stored here, form by form.
  PluralForms Plurals;

  // The header entry's msgstr as Update Header rewrote it: the bytes of
  // PoText from just past its keyword to the end of its last quoted piece
  // give way to `bytes` when saving. Nothing until Update Header runs; a
  // value, so that the step can be put back.
  std::optional<Replacement> HeaderEdit;

  // The number of listed entries: the slots from 0 up whose MsgMods, trimmed
  // of spaces, is not empty, up to the first one that is.
  std::int32_t EntryCount() const;

  // True when saving writes entry `slot`'s translation into the file: its
  // MsgStrs slot, or for a plural entry its forms in Plurals; false when the
  // entry is kept exactly as it stands in the file (plural entries whose forms
  // cannot be written safely, entries sharing a slot, entries that are not
  // listed, and so on), and when nothing
  // has been read into the catalog or PoText has since changed its size.
  // Constant time. Throws std::out_of_range for a negative slot; false past
  // the last one.
  bool SavesSlot(std::int32_t slot) const;

 private:
  friend void PotMod::ReadPo(std::string text, Catalog& catalog, const std::string& path);
  PoLayout layout_;
};
