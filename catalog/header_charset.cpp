#include "catalog/header_charset.h"

#include <string_view>

#include "check/msg_mod.h"

std::string DeclaredCharset(const Catalog& catalog) {
  constexpr std::string_view kField = "charset=";
  for (const std::string& line : catalog.HeaderLines) {
    const std::string_view t = MsgMod::TrimSpaces(line);
    if (t.empty() || (t[0] != '"' && MsgMod::AsciiLower(t.substr(0, 6)) != "msgstr")) continue;
    const std::size_t at = MsgMod::AsciiLower(t).find(kField);
    if (at == std::string::npos) continue;
    const std::string_view rest = t.substr(at + kField.size());
    const std::size_t end = rest.find_first_of("\\\"; \t");
    return std::string(rest.substr(0, end));
  }
  return std::string();
}
