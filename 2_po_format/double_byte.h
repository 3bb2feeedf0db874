#pragma once

#include <cstddef>
#include <string_view>

// Charsets whose two-byte characters can end in the byte of a backslash
// (0x5C): in Shift_JIS, for one, the character 表 is 95 5C. Quoting a text of
// such a charset byte by byte would take that byte for an escape. gettext
// reads these charsets character by character, and so must the quoting.
enum class DoubleByte { kNone, kShiftJis, kBig5, kGbk, kGb18030, kJohab };

// The kind of the charset named `charset` as a PO header names it (letter
// case ignored): Shift_JIS and CP932 with their aliases, Big5 and Big5-HKSCS,
// GBK and CP936, GB18030, JOHAB; kNone for every other charset, in which no
// byte of a multi-byte character is a backslash or a double quote (UTF-8,
// the EUC family, every single-byte charset).
DoubleByte DoubleByteOf(std::string_view charset);

// The number of bytes of the character at text[i] (i < text.size()): 2 when
// the byte there is a lead byte of `kind` and the byte after it one of its
// trail bytes, otherwise 1. A GB18030 four-byte character counts as two
// characters of two bytes, neither of which holds a backslash or a quote.
std::size_t CharLength(DoubleByte kind, std::string_view text, std::size_t i);

// True when every lead byte of `kind` in `text` is followed by a trail byte,
// so that the text can be quoted character by character; always true for
// kNone.
bool IsWellFormed(DoubleByte kind, std::string_view text);
