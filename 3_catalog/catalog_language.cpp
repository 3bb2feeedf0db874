/*
 * Works out the language of a catalog from its header text and file path, and lists the languages
 * whose translations may serve it. A header field goes straight to the lenient
 * NormalizedLocaleName; a piece of a file name must first pass the stricter StrictLocaleName,
 * which then calls the same function, so both routes end in one spelling. An empty string stands
 * for "no language" throughout, and nothing is kept between calls.
 */
#include "3_catalog/catalog_language.h"

#include <QLocale>
#include <QString>

namespace {

// These helpers know ASCII only and ignore the C locale. A negative char just fails the tests,
// where the <cctype> functions would be undefined.
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsLetter(char c) { return IsLower(c) || IsUpper(c); }

// True for a two- or three-letter code that names a language Qt knows, so
// that any short word at the end of a file name is not taken for one.
bool KnownLanguageCode(const std::string& code) {
  return QLocale::codeToLanguage(QString::fromLatin1(
             code.data(), static_cast<qsizetype>(code.size()))) != QLocale::AnyLanguage;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Lines are split at LF alone, so a CR LF line end leaves its CR at the back.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// Finds the header field `name` (letter case ignored) at the start of a line
// of `header`; sets `value` to its trimmed value and returns true when found.
bool HeaderField(std::string_view header, std::string_view name, std::string_view& value) {
  std::size_t from = 0;
  // With "<=" an empty header still gives one empty line. After the last line `from` is size() +
  // 1, which ends the loop.
  while (from <= header.size()) {
    std::size_t end = header.find('\n', from);
    if (end == std::string_view::npos) end = header.size();
    std::string_view line = header.substr(from, end - from);
    // The length test keeps line[name.size()] in range. The colon must follow the name directly,
    // so "Language-Team:" does not match "Language".
    if (line.size() > name.size() && line[name.size()] == ':') {
      bool same = true;
      for (std::size_t i = 0; i < name.size() && same; ++i)
        same = ToLower(line[i]) == ToLower(name[i]);
      if (same) {
        value = Trimmed(line.substr(name.size() + 1));
        return true;
      }
    }
    from = end + 1;
  }
  return false;
}

std::string FileStem(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // Only the last extension goes ("fr.po.bak" gives "fr.po"), and a name whose only dot is its
  // first character stays whole.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

// A file name's locale part is written as gettext names its folders: the
// language code in lower case, the country in upper case.
std::string StrictLocaleName(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsLower(text[i])) ++i;
  // Counts lower-case letters only, so "BR" stops at 0 and "gimp" at 4, and both are refused.
  if (i < 2 || i > 3) return std::string();
  if (i < text.size() && text[i] == '_') {
    std::size_t j = i + 1;
    // In "pt_BR" j is 3, and 3 + 2 fits the length 5, so both letters are read and i ends at 5.
    if (j + 2 <= text.size() && IsUpper(text[j]) && IsUpper(text[j + 1])) {
      j += 2;
    } else if (j + 3 <= text.size() && IsDigit(text[j]) && IsDigit(text[j + 1]) &&
               IsDigit(text[j + 2])) {
      j += 3;
    } else {
      return std::string();
    }
    i = j;
  }
  if (i < text.size() && text[i] == '@') {
    std::size_t j = i + 1;
    while (j < text.size() && (IsLower(text[j]) || IsDigit(text[j]))) ++j;
    if (j == i + 1) return std::string();
    i = j;
  }
  // Whatever is left over refuses the name, so "fr.UTF-8" and "pt-BR" fail here although
  // NormalizedLocaleName accepts them.
  if (i != text.size()) return std::string();
  return NormalizedLocaleName(text);
}

}  // namespace

std::string NormalizedLocaleName(std::string_view text) {
  text = Trimmed(text);
  std::string modifier;
  // The modifier is cut off before the encoding because it stands after it: "sr_RS.UTF-8@latin"
  // loses "@latin", then ".UTF-8", and comes out as "sr_RS@latin".
  if (const std::size_t at = text.find('@'); at != std::string_view::npos) {
    for (char c : text.substr(at + 1)) {
      if (!IsLetter(c) && !IsDigit(c)) return std::string();
      modifier += ToLower(c);
    }
    if (modifier.empty()) return std::string();
    text = text.substr(0, at);
  }
  if (const std::size_t dot = text.find('.'); dot != std::string_view::npos)
    text = text.substr(0, dot);
  std::size_t i = 0;
  std::string language;
  while (i < text.size() && IsLetter(text[i])) language += ToLower(text[i++]);
  if (language.size() < 2 || language.size() > 3 || !KnownLanguageCode(language))
    return std::string();
  std::string result = language;
  // The letters ended before the text did, so a separator and a complete country must follow;
  // "fr_" is refused, not read as "fr".
  if (i < text.size()) {
    if (text[i] != '_' && text[i] != '-') return std::string();
    const std::string_view country = text.substr(i + 1);
    if (country.size() == 2 && IsLetter(country[0]) && IsLetter(country[1])) {
      result += '_';
      result += ToUpper(country[0]);
      result += ToUpper(country[1]);
    } else if (country.size() == 3 && IsDigit(country[0]) && IsDigit(country[1]) &&
               IsDigit(country[2])) {
      result += '_';
      result += country;
    } else {
      return std::string();
    }
  }
  if (!modifier.empty()) result += '@' + modifier;
  return result;
}

std::string CatalogLanguage(std::string_view header, std::string_view path) {
  std::string_view field;
  if (HeaderField(header, "Language", field)) {
    std::string language = NormalizedLocaleName(field);
    if (!language.empty()) return language;
  }
  const std::string stem = FileStem(path);
  if (std::string whole = StrictLocaleName(stem); !whole.empty()) return whole;
  // The longest locale name that ends the stem after a "-" or "_": in
  // "gimp-pt_BR" that is "pt_BR", not "BR".
  for (std::size_t i = 0; i < stem.size(); ++i) {
    if (stem[i] != '-' && stem[i] != '_') continue;
    // Going from the left tries longer tails first: for "po-gimp-pt_BR", "gimp-pt_BR" fails on its
    // four-letter start, then "pt_BR" passes.
    if (std::string tail = StrictLocaleName(std::string_view(stem).substr(i + 1)); !tail.empty())
      return tail;
  }
  return std::string();
}

std::vector<std::string> LanguageFallbacks(std::string_view language) {
  std::vector<std::string> result;
  if (language.empty()) return result;
  result.emplace_back(language);
  const std::size_t at = language.find('@');
  const std::string_view modifier =
      at == std::string_view::npos ? std::string_view() : language.substr(at);
  const std::string_view base = language.substr(0, at);
  if (const std::size_t bar = base.find('_'); bar != std::string_view::npos) {
    // `modifier` still has its "@", so "sr_RS@latin" adds "sr@latin". A language without a country
    // adds nothing.
    result.emplace_back(std::string(base.substr(0, bar)) + std::string(modifier));
  }
  return result;
}
