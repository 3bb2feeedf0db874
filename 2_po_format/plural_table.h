#pragma once

#include <span>
#include <string_view>

// The Plural-Forms rules gettext's manual gives for its common languages
// ("Plural forms" in the gettext manual), by language code.

struct StandardPluralRule {
  // A language code as gettext names catalogs: "ar", "pt_BR".
  std::string_view language;
  // The field's value as the manual writes it, on one line:
  // "nplurals=2; plural=n != 1;".
  std::string_view rule;
};

// Every language of the table, each code once.
std::span<const StandardPluralRule> StandardPluralRules();

// The rule for `language` ("pt_BR", "fr_FR", "sr@latin", "de.UTF-8"): the
// table's entry for the code as given, less any ".charset" or "@variant";
// else for its language alone ("fr" for "fr_FR"); nullptr when neither is in
// the table.
const StandardPluralRule* FindStandardPluralRule(std::string_view language);
