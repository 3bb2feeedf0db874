#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "2_po_format/po_layout.h"
#include "2_po_format/replacement.h"
#include "3_catalog/catalog_table.h"
#include "3_catalog/plural_forms.h"

struct Catalog;
namespace PotMod {
void ReadPo(std::string text, Catalog& catalog, const std::string& path);
}

// The data of a Catalog, which a Catalog copies and moves as a whole.
struct CatalogFields {
  CatalogTable MsgMods;      // reference lines ("#:") of each entry, as read
  CatalogTable MsgIds;       // msgid of each entry, its quoted pieces unquoted
  CatalogTable MsgStrs;      // msgstr of each entry, form 0 of a plural one
  CatalogTable MsgComments;  // last comment line of each entry, trimmed
  CatalogTable HeaderLines;  // the header entry's lines; none without one
  std::string PoText;        // the whole file as read, the template for saving
  std::string PoPath;        // the full path of the current file

  // The entries whose fuzzy flag the translator turned over since the file
  // was read, by slot: saving rewrites the flag lines of these entries alone.
  // Shorter than the tables (down to empty) where no flag was turned over.
  std::vector<bool> FuzzyToggled;

  // The forms of the plural entries and the rule they follow, beside the
  // tables, which hold of a plural entry only its msgid and form 0. A plural
  // entry's translation is stored here, form by form.
  PluralForms Plurals;

  // The header entry's msgstr as Update Header rewrote it: the bytes of
  // PoText from just past its keyword to the end of its last quoted piece
  // give way to `bytes` when saving. Nothing until Update Header runs; a
  // value, so that the step can be put back.
  std::optional<Replacement> HeaderEdit;
};

// The open PO or POT file in memory. Slot i of the entry tables describes
// listed entry i of the file: every entry in file order but the header and
// the obsolete ones (see PoLayout::listed). The tables make their texts from
// PoText when they are first looked at; a copy or a moved catalog makes them
// from its own.
struct Catalog : CatalogFields {
  Catalog() { Link(); }
  Catalog(const Catalog& other) : CatalogFields(other), layout_(other.layout_) { Link(); }
  Catalog(Catalog&& other) noexcept
      : CatalogFields(std::move(other)), layout_(std::move(other.layout_)) {
    Link();
    other.Link();
  }
  Catalog& operator=(const Catalog& other) {
    if (this != &other) {
      CatalogFields::operator=(other);
      layout_ = other.layout_;
      Link();
    }
    return *this;
  }
  // Slots not yet made are made from `other`'s text first.
  Catalog& operator=(Catalog&& other) {
    if (this != &other) {
      CatalogFields::operator=(std::move(other));
      layout_ = std::move(other.layout_);
      Link();
      other.Link();
    }
    return *this;
  }

  // Where the entries stand in the text last read into this catalog, entry by
  // entry. Only reading sets it (PotMod::ReadPo and LoadPo); a failed reading
  // empties it.
  const PoLayout& Layout() const { return layout_; }

  // The record of listed entry `slot`. Throws std::out_of_range for any other
  // slot.
  const PoRecord& Record(std::int32_t slot) const;

  // True when the tables and Layout() were read from PoText as it stands now;
  // false before any reading, after a failed one, and once PoText has been
  // set or changed by hand. Linear in the size of PoText.
  bool ReadFromPoText() const;

  // True when the translator turned over the fuzzy flag of `slot`.
  bool Toggled(std::int32_t slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < FuzzyToggled.size() &&
           FuzzyToggled[static_cast<std::size_t>(slot)];
  }

  // The number of listed entries: the size of the tables.
  std::int32_t EntryCount() const { return static_cast<std::int32_t>(MsgIds.size()); }

  // How many obsolete entries ("#~") the text holds: never listed, saved
  // exactly as they stand.
  std::int32_t ObsoleteCount() const { return layout_.obsolete; }

  // True when saving writes entry `slot`'s translation into the file: its
  // MsgStrs slot, or for a plural entry its forms in Plurals; false when the
  // entry is kept exactly as it stands in the file (PoRecord::kept says why),
  // and when nothing has been read into the catalog or PoText has since
  // changed its size. Constant time. Throws std::out_of_range for a negative
  // slot; false past the last one.
  bool SavesSlot(std::int32_t slot) const;

 private:
  friend void PotMod::ReadPo(std::string text, Catalog& catalog, const std::string& path);
  // Points the tables and the plural forms at this catalog's PoText.
  void Link() {
    for (CatalogTable* table : {&MsgMods, &MsgIds, &MsgStrs, &MsgComments, &HeaderLines})
      table->SetSource(&PoText);
    Plurals.SetSource(&PoText);
  }
  PoLayout layout_;
};
