/*
 * Turns a locale-style tag into the name of the Debian package that holds its spelling dictionary.
 * Parse cuts the tag down to a language and a country, Name joins them again in one spelling, and
 * DictionaryPackage looks that name up in a fixed table, first with the country, then by the
 * language alone.
 */
#include "4_spelling/dictionary_package.h"

#include <QHash>

LanguageTag LanguageTag::Parse(const QString& tag) {
  QString text = tag.trimmed();
  for (const QChar end : {u'.', u'@'})
    if (const qsizetype at = text.indexOf(end); at >= 0) text.truncate(at);
  text.replace(u'-', u'_');
  LanguageTag parsed;
  const qsizetype underscore = text.indexOf(u'_');
  parsed.language = (underscore < 0 ? text : text.left(underscore)).toLower();
  // Only the first underscore splits, so "sr-Latn-RS" gives the country "LATN_RS", which has no
  // entry below and falls back to "sr".
  if (underscore >= 0) parsed.country = text.mid(underscore + 1).toUpper();
  return parsed;
}

QString LanguageTag::Name() const {
  return country.isEmpty() ? language : language + u'_' + country;
}

QString DictionaryPackage(const QString& language) {
  // Debian 12's dictionaries: hunspell's where there is one, else myspell's
  // or aspell's. A language with dictionaries per country has its own entry
  // for each and one for the language alone, the most widely used.
  static const QHash<QString, QString> packages = [] {
    QHash<QString, QString> table;
    for (const char* language :
         {"af", "an",  "ar", "be", "bg", "bn", "bo",  "br", "bs", "ca", "cs", "da", "dz", "el",
          "es", "eu",  "fr", "gd", "gl", "gu", "gug", "he", "hi", "hr", "hu", "id", "is", "it",
          "kk", "kmr", "ko", "lo", "lt", "lv", "ml",  "mn", "ne", "nl", "oc", "pl", "ro", "ru",
          "si", "sk",  "sl", "sr", "sv", "sw", "te",  "th", "tr", "uk", "uz", "vi"})
      table.insert(QString::fromLatin1(language), QStringLiteral("hunspell-") + language);
    for (const char* language : {"eo", "et", "fa", "fo", "ga", "gv", "hy", "sq", "tl"})
      table.insert(QString::fromLatin1(language), QStringLiteral("myspell-") + language);
    for (const char* language : {"am", "cy", "hsb", "kn", "ku", "mr", "or", "pa", "ta"})
      table.insert(QString::fromLatin1(language), QStringLiteral("aspell-") + language);
    // Keys must be spelled as Name() gives them, while package names are lower case with hyphens:
    // "de_AT" maps to "hunspell-de-at".
    for (const char* tag : {"de_AT", "de_CH", "de_DE", "en_AU", "en_CA", "en_GB", "en_US", "en_ZA",
                            "pt_BR", "pt_PT", "sv_SE", "gl_ES"})
      table.insert(
          QString::fromLatin1(tag),
          QStringLiteral("hunspell-") + QString::fromLatin1(tag).toLower().replace(u'_', u'-'));
    table.insert(QStringLiteral("de"), QStringLiteral("hunspell-de-de"));
    table.insert(QStringLiteral("en"), QStringLiteral("hunspell-en-us"));
    table.insert(QStringLiteral("pt"), QStringLiteral("hunspell-pt-pt"));
    for (const char* language : {"nb", "nn", "no"})
      table.insert(QString::fromLatin1(language), QStringLiteral("hunspell-no"));
    return table;
  }();
  const LanguageTag tag = LanguageTag::Parse(language);
  if (tag.language.isEmpty()) return QString();
  if (const auto found = packages.constFind(tag.Name()); found != packages.constEnd())
    return *found;
  // Reached when the country has no entry of its own: "de_LU" gives "hunspell-de-de". An unknown
  // language gives a default-constructed, empty string.
  return packages.value(tag.language);
}
