#pragma once

#include <string>

// Whether a charset writes the bytes of the PO syntax as ASCII writes them:
// the keywords, quotes, backslashes and line ends a PO file is made of. In
// UTF-16 and UTF-32, UCS-2 and UCS-4, UTF-7, the ISO-2022 family, HZ and the
// EBCDIC code pages they do not (an "A" is 00 41, or a character's bytes
// hold a quote or a backslash, or shift sequences change what later bytes
// mean), so a catalog in one of them can be read byte for byte but never
// edited. The double-byte charsets whose trail bytes may be a backslash
// (Shift_JIS, CP932, Big5, GBK, GB18030, JOHAB) are quoted character by
// character here and count as keeping the syntax.

// False when `charset` (a name as a PO header or the Charset setting gives
// it) is converted here, by Qt or by iconv, and does not keep the PO syntax
// as described above; true for every other charset, one not converted here
// included (such a catalog is read as Latin-1, byte for byte). Decided once
// per name and process.
bool KeepsPoSyntax(const std::string& charset);
