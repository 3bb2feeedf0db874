#pragma once

#include <string>
#include <string_view>

#include "2_po_format/po_errors.h"
#include "3_catalog/catalog.h"

// The one reading of a PO text: a single pass that divides it into entries
// as gettext does (see 2_po_format/po_record.h), keeps a record of each, and
// fills the five tables from the same pass.

// Reads `text` into the five tables of `catalog`, which must have been
// cleared, and returns its layout, with the TextChecksum of `text` as its
// fingerprint (its size and `read` are left for the caller). Slot i of the
// entry tables is listed entry i (PoLayout::listed): MsgMods its reference
// lines as read, joined by CR LF; MsgIds its msgid and MsgStrs its msgstr
// (form 0 of a plural entry), each the text of its quoted pieces less their
// quotes, escapes as written, joined by CR LF; MsgComments its last comment
// line other than a reference line, trimmed of spaces. The tables keep only
// where each text stands in `text`, and make its string when it is first
// looked at (see CatalogTable), so `text` must become the catalog's PoText
// unchanged before a slot is looked at.
// HeaderLines holds the header entry's lines, and is empty when the text has
// none. PoText, PoPath and the catalog's own layout are not touched; `path`
// only names the file in failures.
// An entry holding lines gettext would refuse is read as far as it goes and
// kept as it stands (PoRecord::kept). Throws NoEntries when the text holds no
// entry besides the header, and TextTooLarge past kMaxPoTextSize bytes.
// A large text is read in parts at once, one thread each (see ScanPoInParts).
PoLayout ScanPo(std::string_view text, Catalog& catalog, const std::string& path);

// ScanPo's reading in up to `parts` parts of about equal size, read at once
// on as many threads and joined; it gives exactly what one reading of the
// whole gives. Each part begins at a line after a blank line that begins an
// entry there (a comment, msgctxt or msgid line). Where the entry before a
// part is not finished where the part begins, or the first part holds no
// header or one naming a double-byte charset, the text is read again as a
// whole.
PoLayout ScanPoInParts(std::string_view text, Catalog& catalog, const std::string& path,
                       std::size_t parts);

// Empties the five tables.
void ClearTables(Catalog& catalog);
