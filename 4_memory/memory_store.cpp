/*
 * Packs a translation's forms into one string for storage and cuts such strings apart again.
 */
#include "4_memory/memory_store.h"

std::string JoinForms(const std::vector<std::string>& forms) {
  std::string joined;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (i > 0) joined += '\0';
    joined += forms[i];
  }
  return joined;
}

std::vector<std::string_view> SplitForms(std::string_view joined) {
  std::vector<std::string_view> forms;
  for (std::size_t from = 0;;) {
    const std::size_t nul = joined.find('\0', from);
    if (nul == std::string_view::npos) {
      // The rest after the last NUL counts too, so there is at least one piece, even for empty
      // input.
      forms.push_back(joined.substr(from));
      return forms;
    }
    forms.push_back(joined.substr(from, nul - from));
    from = nul + 1;
  }
}
