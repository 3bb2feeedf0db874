#pragma once

#include <string>

#include "catalog/catalog.h"

// Reading and writing PO and POT files. Saving does not generate the file from
// the tables: it rebuilds it from the text read at load time and replaces only
// the translations that can be replaced without touching anything else.
namespace PotMod {

// Reads the file at `path` into `catalog`: its header lines, and for each
// entry its reference lines, last comment line, msgid and msgstr; then its
// whole text into PoText. PoPath is not touched.
// Throws FileError when the file cannot be opened or read (the catalog is then
// unchanged) and when no reference line comes before the end of the file, and
// std::out_of_range when more than 2001 lines come before the first one; in
// those two cases the tables are cleared but for the header lines read, and
// PoText is unchanged. A caller that must keep its catalog on failure reads
// into a second one.
void LoadPo(const std::string& path, Catalog& catalog);

// The complete text to save: PoText with the translation of every entry that
// saving writes (see Catalog::SavesSlot) replaced by its MsgStrs slot in
// quoted lines, one space after the msgstr keyword and CR LF after the value.
// Blank lines between such a value and the next entry become one empty line.
// Such an entry whose fuzzy flag was turned over (Catalog::FuzzyToggled) also
// gets its flag lines rewritten as FuzzyFlagEdits says.
// Everything else, plural entries, obsolete entries and whatever follows the
// last entry included, is kept byte for byte. Throws FileError when PoText
// holds no "#:" at all, as before any file has been read.
std::string ComposePo(const Catalog& catalog);

// Composes the text and, only when that succeeded, replaces the file at `path`
// with it in one step: a failure at any moment leaves the old file whole.
// Throws FileError when composing fails, when the file is read-only by its
// permission bits, or when it cannot be written.
void SavePo(const std::string& path, const Catalog& catalog);

}  // namespace PotMod
