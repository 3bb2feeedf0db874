#pragma once

#include <string>
#include <string_view>
#include <vector>

// The language a catalog is written in, one rule for every part of the editor
// that needs it (the memory, spelling, the header update). A language is a
// locale name: a language code of two or three letters in lower case, then
// optionally "_" and a country (two letters in upper case, or three digits),
// then optionally "@" and a modifier ("fr", "pt_BR", "sr@latin").

// The catalog's language, from the header entry's msgstr `header` (escapes
// decoded, as PoLayout::header holds it) and the file's path `path`:
// - the header's "Language:" field, when it names a locale ("fr", "pt_BR",
//   "fr_FR"; "pt-BR", "fr_FR.UTF-8" and "FR" are read as "pt_BR", "fr_FR" and
//   "fr");
// - else the file name without its extension, when it is a locale name
//   ("ar.po") or ends in one after a "-" or "_" ("gimp-ar.po",
//   "gimp-pt_BR.po");
// - else "" (a template, say, with an empty field and a name like
//   "gimp.pot").
// A language code counts only when it is a known one, so "po-xx" or
// "notes_txt" name no language. Never throws.
std::string CatalogLanguage(std::string_view header, std::string_view path);

// `text` as a locale name in the form above, or "" when it is none. Accepts
// "-" for "_", any letter case, and drops an encoding (".UTF-8"). Never
// throws.
std::string NormalizedLocaleName(std::string_view text);

// The languages whose translations serve a catalog in `language`, best
// first: the language itself, then, for "ll_CC" (with or without a
// modifier), "ll" with the same modifier. Empty for "". Never throws.
std::vector<std::string> LanguageFallbacks(std::string_view language);
