/*
 * Maps language codes to ready-made Plural-Forms values held in a constant table. Languages with
 * the same rule share one string. A lookup drops the charset or variant, tries the remaining code,
 * then tries the part before the underscore: "fr_CA.UTF-8" misses as "fr_CA" and hits as "fr". The
 * pointers and views handed out refer to static storage, so they stay valid while the program
 * runs.
 */
#include "2_po_format/plural_table.h"

#include <array>

namespace {

constexpr std::string_view kOneForm = "nplurals=1; plural=0;";
constexpr std::string_view kNotOne = "nplurals=2; plural=n != 1;";
constexpr std::string_view kAboveOne = "nplurals=2; plural=n>1;";
// 21 gives form 0; 11 is barred by the n%100 test and gives 1; 0 gives 2.
constexpr std::string_view kLatvian =
    "nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2;";
constexpr std::string_view kIrish = "nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;";
// 0 and 119 give form 1, while 100 and 120 give 2.
constexpr std::string_view kRomanian =
    "nplurals=3; plural=n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2;";
constexpr std::string_view kLithuanian =
    "nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2;";
// 22 gives form 1, but 12 gives 2, because 12%100 is neither below 10 nor at least 20.
constexpr std::string_view kRussian =
    "nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
    "n%100>=20) ? 1 : 2;";
constexpr std::string_view kCzech = "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;";
constexpr std::string_view kPolish =
    "nplurals=3; plural=n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;";
constexpr std::string_view kSlovenian =
    "nplurals=4; plural=n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3;";
// 103 gives form 3 and 111 gives 4; 100 and 102 reach the last branch, 5.
constexpr std::string_view kArabic =
    "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? "
    "4 : 5;";

// The languages the manual lists under each rule, by their ISO 639 codes;
// Norwegian under its three codes (no, nb, nn).
constexpr std::array<StandardPluralRule, 41> kRules{{
    {"ja", kOneForm},     {"vi", kOneForm},  {"ko", kOneForm}, {"th", kOneForm}, {"en", kNotOne},
    {"de", kNotOne},      {"nl", kNotOne},   {"sv", kNotOne},  {"da", kNotOne},  {"no", kNotOne},
    {"nb", kNotOne},      {"nn", kNotOne},   {"fo", kNotOne},  {"es", kNotOne},  {"pt", kNotOne},
    {"it", kNotOne},      {"el", kNotOne},   {"bg", kNotOne},  {"fi", kNotOne},  {"et", kNotOne},
    {"he", kNotOne},      {"id", kNotOne},   {"eo", kNotOne},  {"hu", kNotOne},  {"tr", kNotOne},
    {"pt_BR", kAboveOne}, {"fr", kAboveOne}, {"lv", kLatvian}, {"ga", kIrish},   {"ro", kRomanian},
    {"lt", kLithuanian},  {"ru", kRussian},  {"uk", kRussian}, {"be", kRussian}, {"sr", kRussian},
    {"hr", kRussian},     {"cs", kCzech},    {"sk", kCzech},   {"pl", kPolish},  {"sl", kSlovenian},
    {"ar", kArabic},
}};

// Compares exactly, letter case included.
const StandardPluralRule* Lookup(std::string_view code) {
  for (const StandardPluralRule& rule : kRules)
    if (rule.language == code) return &rule;
  return nullptr;
}

}  // namespace

std::span<const StandardPluralRule> StandardPluralRules() { return kRules; }

const StandardPluralRule* FindStandardPluralRule(std::string_view language) {
  const std::string_view code = language.substr(0, language.find_first_of(".@"));
  if (code.empty()) return nullptr;
  // The full code goes first so that "pt_BR" gets its own rule, n>1, and not the n != 1 of "pt".
  if (const StandardPluralRule* rule = Lookup(code)) return rule;
  const std::size_t country = code.find('_');
  return country == std::string_view::npos ? nullptr : Lookup(code.substr(0, country));
}
