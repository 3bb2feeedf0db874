#pragma once

#include <string>
#include <string_view>

// Between the texts the editor shows and stores (quoted pieces less their
// quotes, joined by CR LF, escapes as written) and the texts the memory holds
// (as gettext reads them: pieces joined, escapes decoded). Both are UTF-8.

// `shown` as gettext reads it: the CR LF between pieces dropped and every
// escape (\n, \t, \", \\, \a, \b, \f, \v, \r, octal, hex) decoded. A
// backslash before any other character is kept as it stands.
std::string UnescapeShown(std::string_view shown);

// `text` as the translator would type it into the translation box: escapes
// for the backslash, the double quote and control characters, and a line
// break (CR LF) after each "\n" that more text follows, as catalogs are
// commonly written.
std::string EscapeForBox(std::string_view text);
