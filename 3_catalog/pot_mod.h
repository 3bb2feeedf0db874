#pragma once

#include <string>

#include "2_po_format/po_errors.h"
#include "3_catalog/catalog.h"

// Reading and writing PO and POT files. Saving does not generate the file from
// the tables: it rebuilds it from the text read at load time and replaces only
// the translations that the translator changed and that can be replaced
// without touching anything else.
namespace PotMod {

// Reads `text`, the whole of a PO file, into `catalog` in one pass (ScanPo):
// its header lines, and for each entry its reference lines, last comment
// line, msgid and msgstr; then keeps the text itself as PoText, where each
// entry stands as Layout(), and the forms of its plural entries with its
// plural rule as Plurals. PoPath is not touched; `path` only names the file
// in failures. Throws NoEntries when the text holds no entry besides the
// header, and TextTooLarge; the tables are then cleared, PoText is unchanged
// and Layout() is empty, so the catalog refuses to compose until a reading
// succeeds.
void ReadPo(std::string text, Catalog& catalog, const std::string& path = std::string());

// Reads the file at `path` and then its text as ReadPo does.
// Throws FileError when the file cannot be opened or read (the catalog is then
// unchanged), NotACatalog when its first MiB holds a NUL byte outside a quoted
// string (before the rest is read), and whatever ReadPo throws. A caller that must keep its catalog
// on failure reads into a second one.
void LoadPo(const std::string& path, Catalog& catalog);

// The complete text to save: PoText, with the value of every entry that
// saving writes (see Catalog::SavesSlot) and whose MsgStrs slot differs from
// what was read for it replaced by one space and its MsgStrs slot in quoted
// lines (MsgMod::QuoteLines), from just after the msgstr keyword to the end
// of the value's last quoted line. The quoted lines are joined by the line end
// of that entry's msgstr line as read, and quoting goes by the characters of
// the charset the header declares (DeclaredCharset), so a trail byte 0x5C of
// a double-byte charset is no backslash. Everything else, line ends and blank
// lines included, is kept byte for byte: composing an unedited catalog gives
// PoText exactly. An entry that saving writes and whose fuzzy flag was turned
// over (Catalog::FuzzyToggled) also gets its flag lines rewritten as
// FuzzyFlagEdits says. A plural entry that saving writes gets its changed
// and filled-in forms written as AddPluralChanges says. Catalog::HeaderEdit,
// when set, replaces the header entry's value.
// Throws NothingToSave when no catalog has been read and PoText is empty,
// and CatalogOutOfStep when the tables were not read from
// PoText as it stands (Catalog::ReadFromPoText), and UnquotableTranslation
// when a changed translation is not well formed in a double-byte charset.
// Changes nothing.
std::string ComposePo(const Catalog& catalog);

// Composes the text and, only when that succeeded, replaces the file at `path`
// with it, keeping what the file was besides its content (see WritableFile):
// in one step where a rename can do it, else in place with the old content
// kept aside. A failed write leaves the old content whole.
// Throws what ComposePo throws, and FileError when the file is read-only by
// its permission bits or cannot be written.
void SavePo(const std::string& path, const Catalog& catalog);

// Replaces the file at `path` with `text`, a text ComposePo gave, as SavePo
// does. Throws FileError as SavePo does.
void WriteText(const std::string& path, const std::string& text);

}  // namespace PotMod
