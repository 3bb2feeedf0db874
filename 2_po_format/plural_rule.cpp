/*
 * Turns the text of a catalog header into a number of plural forms and a table of the form each n
 * selects, then words the result for tabs and the status bar. ReadPluralRule locates both fields,
 * checks the count, parses the expression once and evaluates it for each n up to the limit. A
 * failed check leaves through Assumed, which builds a fresh rule whose table is empty, and
 * TabLabel takes that emptiness as its sign to return nothing. StatusText goes by the origin
 * instead.
 */
#include "2_po_format/plural_rule.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "2_po_format/plural_expression.h"

namespace {

std::string FormsAssumed(int forms) { return std::to_string(forms) + " forms assumed"; }

// The rule the catalog falls back on, with `problem` saying why.
PluralRule Assumed(PluralRule::Origin origin, std::string problem, int longest_entry) {
  PluralRule rule;
  rule.origin = origin;
  // A longest entry of 0 or 1 gives 2 forms, 4 stays 4, and 5000 is cut to 1000.
  rule.forms = std::clamp(longest_entry, 2, 1000);
  rule.problem = std::move(problem);
  return rule;
}

}  // namespace

std::string PluralRule::TabLabel(int form) const {
  if (form_of_n.empty()) return std::string();
  std::string label;
  int found = 0;
  for (std::size_t n = 0; n < form_of_n.size(); ++n) {
    if (form_of_n[n] != form) continue;
    // Tested before appending, so exactly five matches end without the ellipsis and a sixth brings
    // it.
    if (found == 5) return label + "\u2026";
    if (found++ > 0) label += ", ";
    label += std::to_string(n);
  }
  return found == 0 ? std::string("unused") : label;
}

std::string PluralRule::StatusText() const {
  switch (origin) {
    case Origin::kHeader:
      return std::string();
    case Origin::kMissing:
      return "Plural-Forms is missing from the header: " + FormsAssumed(forms);
    case Origin::kInvalid:
      return "Plural-Forms in the header is not valid (" + problem + "): " + FormsAssumed(forms);
  }
  return std::string();
}

PluralRule ReadPluralRule(std::string_view header, int longest_entry) {
  using Origin = PluralRule::Origin;
  // This cannot match inside "nplurals=", where an "s" stands before the equals sign, so the two
  // fields may come in either order.
  const std::size_t plural_at = header.find("plural=");
  std::size_t count_at = header.find("nplurals=");
  if (plural_at == std::string_view::npos || count_at == std::string_view::npos)
    return Assumed(Origin::kMissing, std::string(), longest_entry);

  count_at += 9;
  while (count_at < header.size() && std::isspace(static_cast<unsigned char>(header[count_at])))
    ++count_at;
  // Saturates well above any sensible count instead of wrapping.
  unsigned long nplurals = 0;
  std::size_t digits_end = count_at;
  for (; digits_end < header.size() && header[digits_end] >= '0' && header[digits_end] <= '9';
       ++digits_end)
    nplurals =
        std::min(nplurals * 10 + static_cast<unsigned long>(header[digits_end] - '0'), 100000UL);
  if (digits_end == count_at)
    return Assumed(Origin::kInvalid, "nplurals is not a number", longest_entry);
  // The message quotes the digits from the header, since nplurals itself may have been capped at
  // 100000.
  if (nplurals < 1 || nplurals > static_cast<unsigned long>(kMaxPluralForms))
    return Assumed(Origin::kInvalid,
                   "nplurals = " + std::string(header.substr(count_at, digits_end - count_at)) +
                       " is not between 1 and " + std::to_string(kMaxPluralForms),
                   longest_entry);

  // A find that fails below gives npos, the largest size_t, so the minimum passes over it.
  const std::string_view expression_text = header.substr(plural_at + 7);
  // Two finds, each at memchr's speed; find_first_of would look up every byte.
  if (std::min({expression_text.find(';'), expression_text.find('\n'), expression_text.size()}) >
      kMaxPluralExpressionBytes)
    return Assumed(Origin::kInvalid, "the expression is longer than 64 KB", longest_entry);

  PluralRule rule;
  rule.origin = Origin::kHeader;
  rule.forms = static_cast<int>(nplurals);
  rule.form_of_n.resize(kPluralCheckedUpTo + 1);
  try {
    const PluralExpression expression = PluralExpression::Parse(expression_text);
    for (unsigned long n = 0; n <= kPluralCheckedUpTo; ++n) {
      const unsigned long form = expression.Evaluate(n);
      if (form >= nplurals)
        return Assumed(Origin::kInvalid,
                       "form " + std::to_string(form) + " for n = " + std::to_string(n) +
                           ", but nplurals = " + std::to_string(nplurals),
                       longest_entry);
      // The form is below nplurals here, so at most 9, and fits the byte.
      rule.form_of_n[n] = static_cast<std::uint8_t>(form);
    }
  } catch (const PluralExpressionError& e) {
    // The partly filled rule is dropped; Assumed starts a new one.
    return Assumed(Origin::kInvalid, e.what(), longest_entry);
  }
  return rule;
}
