#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "catalog/po_layout.h"

// The number of slots in each table: slots 0 to 2000.
inline constexpr int kCatalogSlots = 2001;

// One text per slot; a slot without content holds the empty text. Multi-line
// texts hold their lines joined by CR LF. Access slots with .at(), which throws
// std::out_of_range outside 0..2000.
using CatalogTable = std::array<std::string, kCatalogSlots>;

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

  // What the reader recorded of PoText for the writer.
  PoLayout Layout;

  // The entries whose fuzzy flag the translator turned over since the file
  // was read: saving rewrites the flag lines of these entries alone.
  std::bitset<kCatalogSlots> FuzzyToggled;

  // The number of listed entries: the slots from 0 up whose MsgMods, trimmed
  // of spaces, is not empty, up to the first one that is.
  std::int32_t EntryCount() const;

  // True when saving writes MsgStrs slot `slot` into the file; false when the
  // entry is kept exactly as it stands in the file (plural entries, entries
  // sharing a slot, entries that are not listed, and so on). Throws
  // std::out_of_range outside 0..2000, and FileError when PoText cannot be
  // read as a catalog at all.
  bool SavesSlot(std::int32_t slot) const;
};
