/*
 * Converts between the escaped text of the translation box and the plain text the memory holds,
 * each way in one pass over the bytes. UnescapeShown restores whatever EscapeForBox wrote: control
 * bytes are all escaped there, so the only raw CR LF pairs are the line breaks it added. Bytes
 * from 0x80 up pass through both unchanged, which keeps UTF-8 sequences whole.
 */
#include "4_memory/po_escape.h"

#include <cstdio>

namespace {
bool IsOctal(char c) { return c >= '0' && c <= '7'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string UnescapeShown(std::string_view shown) {
  std::string text;
  text.reserve(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const char c = shown[i];
    // Only the pair is dropped; a lone CR or LF stays in the text.
    if (c == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n') {
      ++i;
      continue;
    }
    // A backslash that ends the text has nothing to escape and is kept.
    if (c != '\\' || i + 1 == shown.size()) {
      text += c;
      continue;
    }
    const char e = shown[++i];
    switch (e) {
      case 'n':
        text += '\n';
        break;
      case 't':
        text += '\t';
        break;
      case 'r':
        text += '\r';
        break;
      case 'a':
        text += '\a';
        break;
      case 'b':
        text += '\b';
        break;
      case 'f':
        text += '\f';
        break;
      case 'v':
        text += '\v';
        break;
      case '"':
        text += '"';
        break;
      case '\\':
        text += '\\';
        break;
      case '\'':
        text += '\'';
        break;
      case '?':
        text += '?';
        break;
      case 'x': {
        int value = 0, digits = 0;
        // At most two digits are taken, so \x414 gives "A" (0x41) and then "4".
        while (i + 1 < shown.size() && HexValue(shown[i + 1]) >= 0 && digits < 2) {
          value = value * 16 + HexValue(shown[++i]);
          ++digits;
        }
        if (digits == 0)
          text += "\\x";
        else
          text += static_cast<char>(value);
        break;
      }
      default:
        if (IsOctal(e)) {
          int value = e - '0';
          // `e` was the first digit, so up to two more follow: \101 gives (1 * 8 + 0) * 8 + 1 =
          // 65, "A".
          for (int digits = 1; digits < 3 && i + 1 < shown.size() && IsOctal(shown[i + 1]);
               ++digits)
            value = value * 8 + (shown[++i] - '0');
          text += static_cast<char>(value);
        } else {
          text += '\\';
          text += e;
        }
    }
  }
  return text;
}

std::string EscapeForBox(std::string_view text) {
  std::string shown;
  shown.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\n':
        shown += "\\n";
        if (i + 1 < text.size()) shown += "\r\n";
        break;
      case '\t':
        shown += "\\t";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\a':
        shown += "\\a";
        break;
      case '\b':
        shown += "\\b";
        break;
      case '\f':
        shown += "\\f";
        break;
      case '\v':
        shown += "\\v";
        break;
      case '"':
        shown += "\\\"";
        break;
      case '\\':
        shown += "\\\\";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char octal[5];
          // All three digits are written so that a digit after the byte is not read as part of the
          // escape: byte 1 before "2" becomes \0012, which reads back as \001 and "2".
          std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
          shown += octal;
        } else {
          shown += c;
        }
    }
  }
  return shown;
}
