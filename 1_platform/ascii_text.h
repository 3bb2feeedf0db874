#pragma once

#include <string>
#include <string_view>

// Byte-wise text helpers for catalogs and settings files, whose bytes may be
// in any charset: only ASCII letters and the space character are ever looked
// at, so a multi-byte character is never split or changed.
namespace AsciiText {

// `text` trimmed of spaces at both ends (only the space character; tabs and
// other white space stay).
inline std::string_view TrimSpaces(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return text.substr(first, last - first);
}

// True for the white space that gettext skips between the tokens of a PO
// file, line ends apart: space, tab, CR, form feed and vertical tab.
constexpr bool IsGettextSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// `text` trimmed of gettext's white space (IsGettextSpace) at both ends.
inline std::string_view TrimGettextSpace(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsGettextSpace(text[first])) ++first;
  while (last > first && IsGettextSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The ASCII letter `c` in lower case; every other byte as it is.
constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `text` with A-Z turned to a-z, or a-z to A-Z; other bytes stay as they are.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

// True when `text` begins with `keyword` (given in lower case), ignoring the
// letter case of `text`: "MsgStr x" begins with "msgstr".
inline bool StartsWithKeyword(std::string_view text, std::string_view keyword) {
  if (text.size() < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i)
    if (LowerAscii(text[i]) != keyword[i]) return false;
  return true;
}

}  // namespace AsciiText
