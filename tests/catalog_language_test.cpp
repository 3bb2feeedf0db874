/*
 * Checks how a catalog's language code is found and widened. CatalogLanguage takes the header's
 * Language field if it holds a usable code, and otherwise looks at the end of the file name.
 * LanguageFallbacks turns a code into the list to try, most specific first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3_catalog/catalog_language.h"

namespace {

struct LanguageCase {
  const char* header;
  const char* path;
  const char* language;
};

TEST(CatalogLanguage, HeaderFieldFirstThenFileName) {
  // Header codes are normalised: pt-BR gives pt_BR, FR gives fr, and .UTF-8 is cut off. "French"
  // is no code, so /po/ar.po decides. File names are stricter: gimp-AR.po gives nothing, and a
  // folder named ar does not count.
  const std::vector<LanguageCase> cases = {
      {"Language: fr\n", "/x/gimp.po", "fr"},
      {"Language: pt_BR\n", "/x/gimp-ar.po", "pt_BR"},
      {"Language: fr_FR\n", "a.po", "fr_FR"},
      {"Language: pt-BR\n", "a.po", "pt_BR"},
      {"Language: FR\n", "a.po", "fr"},
      {"Language: fr_FR.UTF-8\n", "a.po", "fr_FR"},
      {"Language: sr@latin\n", "a.po", "sr@latin"},
      {"Project-Id-Version: x\nlanguage:  de \nX: y\n", "a.po", "de"},
      {"Project-Id-Version: x\nLanguage: \n", "/po/ar.po", "ar"},
      {"Language: French\n", "/po/ar.po", "ar"},
      {"", "/po/gimp-ar.po", "ar"},
      {"", "gimp20-pt_BR.po", "pt_BR"},
      {"", "/po/pt_BR.po", "pt_BR"},
      {"", "/po/sr@latin.po", "sr@latin"},
      {"", "/po/es_419.po", "es_419"},
      {"", "/po/coreutils_de.po", "de"},
      {"", "/po/ar", "ar"},
      {"", "/po/gimp.pot", ""},
      {"", "/po/gimp.po", ""},
      {"", "/po/po-new-xx.po", ""},
      {"", "/po/notes_txt.po", ""},
      {"", "/po/gimp-AR.po", ""},
      {"", "/ar/messages.po", ""},
      {"X-Language: de\n", "/po/x.po", ""},
      {"Language: fr\n", "", "fr"},
  };
  for (const LanguageCase& c : cases) {
    EXPECT_EQ(CatalogLanguage(c.header, c.path), c.language)
        << "header \"" << c.header << "\", path \"" << c.path << "\"";
  }
}

TEST(CatalogLanguage, CountryFindsTheLanguageAlone) {
  EXPECT_EQ(LanguageFallbacks("pt_BR"), (std::vector<std::string>{"pt_BR", "pt"}));
  // Only the country is dropped; the modifier stays, so plain sr is not offered.
  EXPECT_EQ(LanguageFallbacks("sr_RS@latin"),
            (std::vector<std::string>{"sr_RS@latin", "sr@latin"}));
  EXPECT_EQ(LanguageFallbacks("ar"), (std::vector<std::string>{"ar"}));
  EXPECT_TRUE(LanguageFallbacks("").empty());
}

}  // namespace
