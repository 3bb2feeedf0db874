/*
 * Gives the charset the catalog's layout recorded, or finds a charset field in a given text.
 */
#include "3_catalog/header_charset.h"

#include "1_platform/ascii_text.h"

std::string DeclaredCharset(const Catalog& catalog) { return catalog.Layout().charset; }

std::string CharsetField(std::string_view text) {
  constexpr std::string_view kField = "charset=";
  // Only the search uses the lower-cased copy; the value keeps its case.
  const std::size_t at = AsciiText::AsciiLower(text).find(kField);
  if (at == std::string::npos) return std::string();
  const std::string_view rest = text.substr(at + kField.size());
  return std::string(rest.substr(0, rest.find_first_of("\\\"; \t\r\n")));
}
