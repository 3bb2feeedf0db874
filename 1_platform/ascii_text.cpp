/*
 * Changes the case of ASCII letters in a copy of the text, byte by byte, without asking the
 * locale.
 */
#include "1_platform/ascii_text.h"

namespace AsciiText {

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace AsciiText
