/*
 * Takes the charset name from the first quoted or msgstr header line that holds the field.
 */
#include "catalog/header_charset.h"

#include <string_view>

#include "platform/ascii_text.h"

std::string DeclaredCharset(const Catalog& catalog) {
  constexpr std::string_view kField = "charset=";
  for (const std::string& line : catalog.HeaderLines) {
    const std::string_view t = AsciiText::TrimSpaces(line);
    if (t.empty() || (t[0] != '"' && AsciiText::AsciiLower(t.substr(0, 6)) != "msgstr")) continue;
    const std::size_t at = AsciiText::AsciiLower(t).find(kField);
    if (at == std::string::npos) continue;
    const std::string_view rest = t.substr(at + kField.size());
    // In "charset=UTF-8\n" the escape's backslash ends the name; with no stop character, npos
    // takes the whole rest.
    const std::size_t end = rest.find_first_of("\\\"; \t");
    return std::string(rest.substr(0, end));
  }
  return std::string();
}
