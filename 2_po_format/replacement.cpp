/*
 * Splices sorted replacements into a text in one forward pass, after checking all their ranges.
 */
#include "2_po_format/replacement.h"

#include <stdexcept>

std::size_t ReplacementBytes(std::string_view text, const std::vector<Replacement>& replacements) {
  std::size_t grown = 0;
  std::size_t copied = 0;
  for (const Replacement& r : replacements) {
    // An insertion at the previous end passes: after a range 2 to 5, begin 5 is accepted and 4
    // throws.
    if (r.begin < copied || r.end < r.begin || r.end > text.size())
      throw std::invalid_argument("replacements out of order or outside the text");
    grown += r.bytes.size();
    copied = r.end;
  }
  return grown;
}

std::string ApplyReplacements(std::string_view text, const std::vector<Replacement>& replacements) {
  std::string out;
  // The call also throws on bad ranges, so r.begin - copied below cannot wrap.
  out.reserve(text.size() + ReplacementBytes(text, replacements));
  std::size_t copied = 0;
  for (const Replacement& r : replacements) {
    out.append(text.substr(copied, r.begin - copied));
    out += r.bytes;
    copied = r.end;
  }
  out.append(text.substr(copied));
  return out;
}
