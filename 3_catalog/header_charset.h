#pragma once

#include <string>
#include <string_view>

#include "3_catalog/catalog.h"

// The charset the catalog's header entry (the entry whose msgid is empty)
// declares in its Content-Type field ("charset=UTF-8" gives UTF-8), as it
// was read, or "" when it declares none. The field is looked for in the
// entry's msgstr as gettext reads it (PoLayout::header): its pieces joined,
// whatever white space stands before them, so a field split across two
// pieces counts, and a comment or another entry that mentions a charset does
// not. The header entry is found wherever
// the reader put it: among the header lines, or as a listed entry when it has
// a reference line of its own. The name is returned as written, which for a
// template is often the placeholder "CHARSET".
std::string DeclaredCharset(const Catalog& catalog);

// The value of the first "charset=" field in `text` (letter case ignored), up
// to a backslash, quote, semicolon, space, tab, CR or LF; "" when none.
std::string CharsetField(std::string_view text);
