#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "catalog/catalog.h"

// The line-by-line reading of a PO text into the catalog tables, shared by the
// reader, which fills a catalog with it, and by the writer, which needs to know
// where each entry's translation stands.

// The text ended before any reference line ("#:").
class NoReferenceLine : public std::runtime_error {
 public:
  NoReferenceLine() : std::runtime_error("no reference line (\"#:\") in the file") {}
};

// Reads `text` into the five tables of `catalog`, which must have been cleared,
// and returns where each entry's translation stands; the returned layout's
// `source` is left empty. PoText, PoPath and Layout are not touched.
// Throws NoReferenceLine, or std::out_of_range when more than 2001 lines come
// before the first reference line; HeaderLines then holds the lines read.
// Ends normally at the end of the text, at the first line of a 2002nd entry,
// and at a quoted piece too short to unquote.
PoLayout ScanPo(std::string_view text, Catalog& catalog);

// Empties every slot of the five tables.
void ClearTables(Catalog& catalog);

// The layout of catalog.PoText: catalog.Layout when it describes that text,
// otherwise one scanned afresh into `scratch`. Throws FileError, naming
// PoPath, when PoText cannot be scanned.
const PoLayout& LayoutOf(const Catalog& catalog, PoLayout& scratch);
