/*
 * Finds where characters begin and end in double-byte text, so that a second byte equal to a
 * backslash is not taken for one. DoubleByteOf turns a charset name into a kind, and CharLength
 * and IsWellFormed apply that kind's lead and trail ranges. Callers must step by whole characters
 * from the start, since a trail byte seen alone can pass for a lead byte or for ASCII.
 */
#include "2_po_format/double_byte.h"

#include <string>

#include "1_platform/ascii_text.h"

namespace {

bool InRange(unsigned char c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; }

bool IsLead(DoubleByte kind, unsigned char c) {
  switch (kind) {
    case DoubleByte::kShiftJis:  // 0xA1..0xDF are one-byte katakana
      return InRange(c, 0x81, 0x9F) || InRange(c, 0xE0, 0xFC);
    case DoubleByte::kBig5:
    case DoubleByte::kGbk:
    case DoubleByte::kGb18030:
      return InRange(c, 0x81, 0xFE);
    case DoubleByte::kJohab:
      return InRange(c, 0x84, 0xD3) || InRange(c, 0xD8, 0xDE) || InRange(c, 0xE0, 0xF9);
    case DoubleByte::kNone:
      break;
  }
  return false;
}

bool IsTrail(DoubleByte kind, unsigned char lead, unsigned char c) {
  switch (kind) {
    case DoubleByte::kShiftJis:
      return InRange(c, 0x40, 0x7E) || InRange(c, 0x80, 0xFC);
    case DoubleByte::kBig5:
      return InRange(c, 0x40, 0x7E) || InRange(c, 0xA1, 0xFE);
    case DoubleByte::kGbk:
      return InRange(c, 0x40, 0x7E) || InRange(c, 0x80, 0xFE);
    case DoubleByte::kGb18030:
      // The range 0x30 to 0x39 lets a four-byte character pass as two pairs: 81 30 81 30 is read
      // as 81 30 twice.
      return InRange(c, 0x30, 0x39) || InRange(c, 0x40, 0x7E) || InRange(c, 0x80, 0xFE);
    case DoubleByte::kJohab:
      // The trail range depends on the lead: 0x31 is refused after 0x84 but accepted after 0xD8.
      if (lead <= 0xD3) return InRange(c, 0x41, 0x7E) || InRange(c, 0x81, 0xFE);
      return InRange(c, 0x31, 0x7E) || InRange(c, 0x91, 0xFE);
    case DoubleByte::kNone:
      break;
  }
  return false;
}

}  // namespace

DoubleByte DoubleByteOf(std::string_view charset) {
  std::string name = AsciiText::AsciiUpper(charset);
  // Shift_JIS and shift-jis both become SHIFTJIS, so a list entry below with a dash, an underscore
  // or a small letter would never match.
  std::erase(name, '-');
  std::erase(name, '_');
  for (const char* n : {"SHIFTJIS", "SJIS", "MSKANJI", "CSSHIFTJIS", "CP932", "MS932", "WINDOWS31J",
                        "CSWINDOWS31J", "IBM943", "XSJIS"})
    if (name == n) return DoubleByte::kShiftJis;
  for (const char* n : {"BIG5", "BIG5HKSCS", "BIGFIVE", "CNBIG5", "CSBIG5", "CP950", "BIG5CP950"})
    if (name == n) return DoubleByte::kBig5;
  for (const char* n : {"GBK", "CP936", "MS936", "WINDOWS936"})
    if (name == n) return DoubleByte::kGbk;
  if (name == "GB18030") return DoubleByte::kGb18030;
  for (const char* n : {"JOHAB", "CP1361", "MSJOHAB"})
    if (name == n) return DoubleByte::kJohab;
  return DoubleByte::kNone;
}

std::size_t CharLength(DoubleByte kind, std::string_view text, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80 || !IsLead(kind, c) || i + 1 >= text.size()) return 1;
  return IsTrail(kind, c, static_cast<unsigned char>(text[i + 1])) ? 2 : 1;
}

bool IsWellFormed(DoubleByte kind, std::string_view text) {
  if (kind == DoubleByte::kNone) return true;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CharLength(kind, text, i);
    // Length 1 at a lead byte means a wrong trail byte or the end of the text. In Shift_JIS, 95 5C
    // passes as one step of 2, while 95 alone fails.
    if (length == 1 && IsLead(kind, static_cast<unsigned char>(text[i]))) return false;
    i += length;
  }
  return true;
}
