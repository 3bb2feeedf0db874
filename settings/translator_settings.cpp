#include "settings/translator_settings.h"

#include <algorithm>

bool IsRightToLeft(const std::string& value) {
  if (value.size() != 4) return false;
  std::string upper = value;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
  return upper == "TRUE";
}
