#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How many forms a catalog's plural entries have and which numbers each form
// serves, from the header's Plural-Forms field ("nplurals=3; plural=...").

// The numbers a rule is checked and labelled with: n = 0 to 1000.
inline constexpr unsigned long kPluralCheckedUpTo = 1000;
// The most forms a header may declare; more is taken for a mistake.
inline constexpr int kMaxPluralForms = 10;
// The longest expression that is evaluated, in bytes: 64 KB. gettext reads
// longer ones, slowly; a longer one counts as invalid, so that no header can
// hold Open up.
inline constexpr std::size_t kMaxPluralExpressionBytes = 64 * 1024;

struct PluralRule {
  enum class Origin {
    kHeader,   // the header's field is valid and in force
    kMissing,  // the header has no "nplurals=" or no "plural="
    kInvalid,  // the field is there but unusable; `problem` says why
  };

  Origin origin = Origin::kMissing;
  // The number of forms: nplurals, or the assumed number when the field is
  // missing or invalid.
  int forms = 2;
  // Why the field is invalid ("division by zero for n = 0"); empty otherwise.
  std::string problem;
  // For the header's rule, the form that n selects, for n = 0 to
  // kPluralCheckedUpTo; empty when the rule is assumed.
  std::vector<std::uint8_t> form_of_n;

  // The numbers that select `form`, for a tab: the first five n in 0..1000,
  // then "…" (UTF-8) when there are more, as in "1, 21, 31, 41, 51…";
  // "unused" when none does, also for a form at or beyond `forms`. Empty when
  // the rule is assumed, which says nothing about numbers.
  std::string TabLabel(int form) const;

  // What the status bar says after Open when the rule is assumed ("Plural-Forms
  // is missing from the header: 3 forms assumed"); empty for the header's rule.
  std::string StatusText() const;
};

// Reads the rule from `header`, the decoded msgstr of the header entry, the way
// gettext does: the text after the first "nplurals=" (spaces may follow the
// '=', none may precede it) must start with a decimal number, and the text
// after the first "plural=" is parsed as a PluralExpression. The rule is
// valid when the expression gives, for every n from 0 to 1000, a value below
// nplurals without a fault, nplurals is between 1 and kMaxPluralForms, and
// the expression (up to its ';' or line end) is no longer than
// kMaxPluralExpressionBytes, whatever gettext would make of it.
// Otherwise the catalog has `longest_entry` forms, the number of forms of its
// longest plural entry, and at least 2. Never throws.
PluralRule ReadPluralRule(std::string_view header, int longest_entry);
