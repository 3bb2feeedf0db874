#include "2_po_format/binary_probe.h"

#include <cstring>

bool HoldsNulOutsideQuotes(std::string_view head) {
  // Most files hold no NUL at all; they are passed at memchr's speed.
  if (std::memchr(head.data(), '\0', head.size()) == nullptr) return false;
  bool in_string = false;
  bool nul_inside = false;  // in the string now open; outside should it never close
  for (std::size_t i = 0; i < head.size(); ++i) {
    const char c = head[i];
    if (!in_string) {
      if (c == '\0') return true;
      in_string = c == '"';
      nul_inside = false;
    } else if (c == '\\' && i + 1 < head.size() && head[i + 1] != '\n') {
      if (head[++i] == '\0') nul_inside = true;
    } else if (c == '"') {
      in_string = false;
    } else if (c == '\n') {
      if (nul_inside) return true;
      in_string = false;
    } else if (c == '\0') {
      nul_inside = true;
    }
  }
  return in_string && nul_inside;
}
