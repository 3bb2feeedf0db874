#pragma once

#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "catalog/po_errors.h"
#include "platform/byte_scan.h"

// The line-by-line reading of a PO text into the catalog tables, which also
// records where each entry stands in the text for the writer.

// Reads `text` into the five tables of `catalog`, which must have been cleared,
// and returns where each listed entry stands (one span per slot). The returned
// layout describes `text`; its fingerprint is left for the caller to set.
// PoText, PoPath and the catalog's own layout are not touched. `path` only
// names the file in failures.
// Throws NoReferenceLine; HeaderLines then holds the lines read.
// Ends normally at the end of the text and at a quoted piece too short to
// unquote (the slot being filled keeps the
// pieces read before it).
//
// A value's quoted lines are the msgstr line and the lines after it whose text,
// trimmed of spaces, begins with a double quote. gettext also joins quoted
// lines that follow after other white space (a tab, a form feed, a vertical
// tab, a CR), after blank or white-space-only lines, or that stand alone; the
// tables cannot hold those faithfully, so an entry whose value such a line
// follows, before the next line that begins with "#" or a keyword, is not
// plain: saving copies it through, and SlotSpan::writable is false. The same
// holds for such a line after a msgid or msgid_plural value, whose text the
// tables would hold only in part.
PoLayout ScanPo(std::string_view text, Catalog& catalog, const std::string& path);

// Empties every slot of the five tables.
void ClearTables(Catalog& catalog);

// Calls `piece(std::string_view)` with each quoted piece of the value at
// `span` (trimmed of spaces, quotes included), in order. `span` must be a
// writable span of `text`.
template <typename Piece>
void ForEachValuePiece(std::string_view text, const SlotSpan& span, Piece piece) {
  for (std::size_t from = span.keyword_end;;) {
    std::size_t end = ByteScan::Find<'\n'>(text, from);
    const std::size_t next = end < text.size() ? end + 1 : end;
    if (end > from && text[end - 1] == '\r') --end;
    std::size_t first = from, last = end;
    while (first < last && text[first] == ' ') ++first;
    while (last > first && text[last - 1] == ' ') --last;
    piece(text.substr(first, last - first));
    if (end >= span.value_end || next >= text.size()) return;
    from = next;
  }
}

// True when the value at `span` reads as `msgstr`: when the reader would store
// exactly that text for it. `span` must be a writable span of `text`.
bool ValueReadsAs(std::string_view text, const SlotSpan& span, std::string_view msgstr);
