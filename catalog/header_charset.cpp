#include "catalog/header_charset.h"

#include <algorithm>
#include <string_view>

#include "check/msg_mod.h"

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return lower;
}

}  // namespace

std::string DeclaredCharset(const Catalog& catalog) {
  constexpr std::string_view kField = "charset=";
  for (const std::string& line : catalog.HeaderLines) {
    const std::string_view t = MsgMod::TrimSpaces(line);
    if (t.empty() || (t[0] != '"' && Lower(t.substr(0, 6)) != "msgstr")) continue;
    const std::size_t at = Lower(t).find(kField);
    if (at == std::string::npos) continue;
    const std::string_view rest = t.substr(at + kField.size());
    const std::size_t end = rest.find_first_of("\\\"; \t");
    return std::string(rest.substr(0, end));
  }
  return std::string();
}
