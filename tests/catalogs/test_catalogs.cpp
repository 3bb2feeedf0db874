/*
 * Builds PO catalogs by plain string concatenation, so the same arguments give the same bytes on
 * every run. Three of the functions write a header and then numbered entries from a loop counter;
 * the fourth copies an existing catalog line by line and inserts reference lines on the way.
 */
#include "tests/catalogs/test_catalogs.h"

namespace {

bool StartsWith(std::string_view line, std::string_view prefix) {
  // substr cuts the count to what is there, so a line shorter than the prefix simply compares
  // unequal.
  return line.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string GeneratedCatalog(int entries) {
  std::string text = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (int i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    // Both sides hold one %s, as the c-format flag demands, and the number in the msgid keeps the
    // entries from being duplicates.
    text += "\n#: src/module" + n + ".c:" + n + "\n#, c-format\nmsgid \"\"\n\"" +
            std::string(40, 'a') + " %s " + n + "\\n\"\n\"" + std::string(20, 'b') +
            "\"\nmsgstr \"\"\n\"" + std::string(40, 'c') + " %s\\n\"\n\"" + std::string(20, 'd') +
            "\"\n";
  }
  return text;
}

std::string LargeCatalog(int entries) {
  std::string text =
      "# A large catalog.\nmsgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; "
      "charset=UTF-8\\n\"\n"
      "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n";
  // The cast makes the product a size_t rather than an int; a negative count would become a huge
  // one here.
  text.reserve(static_cast<std::size_t>(entries) * 160);
  for (int i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    text += '\n';
    // The remainders mix the features independently: entry 37 is fuzzy (37 % 11 is 4) and plural
    // (37 % 10 is 7), and entry 17 is plural with both forms empty (17 % 7 is 3).
    if (i % 5 == 1) text += "# Translator note " + n + "\n";
    if (i % 3 == 0) text += "#. Shown in the dialog of module " + n + "\n";
    text += "#: src/module" + std::to_string(i / 50) + ".c:" + n + "\n";
    if (i % 11 == 4)
      text += "#, fuzzy, c-format\n";
    else if (i % 4 == 2)
      text += "#, c-format\n";
    if (i % 9 == 5) text += "msgctxt \"menu\"\n";
    const bool untranslated = i % 7 == 3;
    if (i % 10 == 7) {
      text += "msgid \"%d file in folder " + n + "\"\nmsgid_plural \"%d files in folder " + n +
              "\"\nmsgstr[0] \"" + (untranslated ? "" : "%d fichier du dossier " + n) +
              "\"\nmsgstr[1] \"" + (untranslated ? "" : "%d fichiers du dossier " + n) + "\"\n";
    } else {
      text +=
          "msgid \"\"\n\"Open the document number " + n + " of the list\\n\"\n\"and show it\"\n";
      text += untranslated ? "msgstr \"\"\n"
                           : "msgstr \"Ouvrir le document numéro " + n + " de la liste\"\n";
    }
  }
  return text;
}

std::string ManyEntries(int entries, std::string_view eol_view) {
  const std::string eol(eol_view);
  std::string text = "msgid \"\"" + eol + "msgstr \"\"" + eol;
  for (int i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    text += eol + "#: src/main.c:" + n + eol + "msgid \"id " + n + "\"" + eol + "msgstr \"old " +
            n + "\"" + eol;
  }
  return text;
}

std::string WithReferences(std::string_view po, std::string_view source) {
  std::string text;
  text.reserve(po.size() + po.size() / 8);
  int entry = -1;  // the header is the first entry and gets none
  bool after_context = false;
  std::size_t start = 0;
  while (start < po.size()) {
    std::size_t end = po.find('\n', start);
    end = end == std::string_view::npos ? po.size() : end + 1;
    const std::string_view line = po.substr(start, end - start);
    // An entry begins at its msgctxt line, or at its msgid when it has none.
    const bool begins =
        StartsWith(line, "msgctxt ") || (StartsWith(line, "msgid ") && !after_context);
    // The header moves the counter from -1 to 0 and gets nothing; the next entry passes the test
    // with 0, moves it to 1 and is numbered 0.
    if (begins && entry++ >= 0) {
      text += "#: ";
      text += source;
      text += ':';
      text += std::to_string(entry - 1);
      text += line.size() >= 2 && line[line.size() - 2] == '\r' ? "\r\n" : "\n";
    }
    // Quoted lines leave the flag alone, so a msgctxt continued over several lines still claims
    // the msgid after it.
    if (!StartsWith(line, "\"")) after_context = StartsWith(line, "msgctxt ");
    text += line;
    start = end;
  }
  return text;
}
