#pragma once

#include <string>

#include "catalog/catalog.h"

// The charset the catalog's header declares in its Content-Type field
// ("charset=UTF-8" gives UTF-8), or "" when the header declares none. Only
// quoted header lines and msgstr lines are looked at, so a comment that
// mentions a charset does not count. The name is returned as written, which
// for a template is often the placeholder "CHARSET".
std::string DeclaredCharset(const Catalog& catalog);
