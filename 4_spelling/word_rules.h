#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// Which words of a translation a spelling dictionary is asked about. A
// translation holds far more than words of its language: printf and Qt
// placeholders, markup, URLs, file names, option names and identifiers
// copied from its source text. None of these are words to check.
//
// Texts are catalog texts as the editor holds them: their escapes as written
// (a backslash and an "n" are two characters), their lines joined by CR LF.

// One word to check: where it stands in the text and what the dictionary is
// asked about, the word with its accelerator mark ("&" or "_") left out.
struct SpellWord {
  qsizetype start = 0;
  qsizetype length = 0;
  QString word;
  // For a word with a "_" between its letters ("nom_fichier"), which may be
  // an identifier made of words as well as a word with its mark: the words
  // on either side, each correct when the word is. Empty otherwise.
  QStringList parts;

  bool operator==(const SpellWord&) const = default;
};

// The words of a source text, every one of them, also those inside
// placeholders, markup and quoted code: a translation that repeats one of them
// verbatim repeats a name, not a word of its language.
class SourceWords {
 public:
  SourceWords() = default;
  explicit SourceWords(QStringView source);

  // Adds the words of `source`, for an entry with several source texts (a
  // msgid and its msgid_plural).
  void Add(QStringView source);
  // True when `word` appears in the source as it is written here, either
  // with its accelerator mark or without; the case of its first letter may
  // differ (a word that starts a sentence in one text only).
  bool Contains(const QString& word) const { return words_.contains(word); }

 private:
  QSet<QString> words_;
};

// The words of `text` to check, in text order. Never checked: printf and Qt
// placeholders (%s, %1$d, %1, %qs, %L1) and gcc's quoted code (%<...%>);
// {name}, ${name} and $name; markup tags and entities; URLs, e-mail
// addresses, file paths and dotted names (file.c, gnu.org); backslash escapes;
// words holding a digit or more than one "_" (identifiers); and words that
// appear verbatim in `source`; and names: words with a capital after their
// first letter (ABI, NaN, GtkWidget) and words whose part around an
// apostrophe is a word of the source (l'insn). A single accelerator mark inside or before a
// word is left out of the word checked, and the word around it is checked.
// Linear in the length of `text`.
std::vector<SpellWord> WordsToCheck(QStringView text, const SourceWords& source);

// Every word of `text` as the dictionary would see it, with none of the rules
// above applied: each run of letters, digits and the marks that join them.
// What WordsToCheck leaves out is measured against it.
std::vector<SpellWord> AllWords(QStringView text);
