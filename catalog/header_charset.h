#pragma once

#include <string>
#include <string_view>

#include "catalog/catalog.h"

// The charset the catalog's header entry (the entry whose msgid is empty)
// declares in its Content-Type field ("charset=UTF-8" gives UTF-8), as it
// was read, or "" when it declares none. The header entry is found wherever
// the reader put it: among the header lines, or as a listed entry when it has
// a reference line of its own. The name is returned as written, which for a
// template is often the placeholder "CHARSET".
std::string DeclaredCharset(const Catalog& catalog);

// The charset that the tables of a catalog just read declare, found as
// DeclaredCharset says: the header lines first (only their quoted lines and
// msgstr lines, so a comment that mentions a charset does not count), then
// the msgstr of the first slot whose msgid line held the empty string.
// `has_msgid` tells for slot s whether a msgid line was read for it.
template <typename HasMsgid>
std::string CharsetOfTables(const Catalog& tables, HasMsgid has_msgid);

// The value of the first "charset=" field in `text` (letter case ignored), up
// to a backslash, quote, semicolon, space, tab, CR or LF; "" when none.
std::string CharsetField(std::string_view text);

// The charset named by the header lines alone, as CharsetOfTables looks at
// them.
std::string CharsetOfHeaderLines(const CatalogTable& header_lines);

template <typename HasMsgid>
std::string CharsetOfTables(const Catalog& tables, HasMsgid has_msgid) {
  std::string charset = CharsetOfHeaderLines(tables.HeaderLines);
  if (!charset.empty()) return charset;
  for (std::size_t s = 0; s < tables.MsgIds.size(); ++s)
    if (has_msgid(s) && tables.MsgIds[s].empty()) return CharsetField(tables.MsgStrs[s]);
  return std::string();
}
