#pragma once

#include <QString>

// A language tag taken apart: "pt_BR.UTF-8", "pt-br" and "pt_BR@latin" all
// give language "pt" and country "BR". Both are empty for an empty tag.
struct LanguageTag {
  QString language;  // lower case
  QString country;   // upper case; empty when the tag names none

  static LanguageTag Parse(const QString& tag);
  // "pt_BR", or "pt" without a country.
  QString Name() const;
};

// The Debian package that provides a spelling dictionary for `language`
// ("hunspell-ar", "hunspell-pt-br", "hunspell-en-us" for "en"); empty when
// Debian packages none that is known here.
QString DictionaryPackage(const QString& language);
