/*
 * Feeds short texts to WordsToCheck and compares the words it leaves for the dictionary.
 * Placeholders, markup, paths, identifiers and words that also stand in the source drop out, and
 * the rest come in text order. Each word comes without its accelerator mark, while its start and
 * length still cover the marked text. AllWords is the contrast, splitting a text with no rule
 * applied. Tables of cases drive the larger tests.
 */
#include "4_spelling/word_rules.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Keeps the text of each word alone; positions and parts have a test of their own below. With the
// default empty source, no word is dropped for standing in the source.
QStringList Checked(const QString& text, const QString& source = QString()) {
  QStringList words;
  for (const SpellWord& word : WordsToCheck(text, SourceWords(source))) words << word.word;
  return words;
}

// The texts are UTF-16, as QString::fromUtf16 takes them, so accented and Arabic letters can stand
// in the table. An empty list of words means that nothing is left to check.
struct Case {
  const char* what;
  const char16_t* text;
  const char16_t* source;
  QStringList words;
};

// A placeholder goes with its flags, width and length letters: from "%-10lu" no "lu" may be left
// over as a word. A capital after the first letter marks a name, which drops "GtkWidget" and
// "VALEURs" but keeps "Suivante".
TEST(WordRulesTest, SkipsWhatIsNoWordOfTheLanguage) {
  // Slashes need care: "entrée/sortie" has one and gives two words, while "lib/gcc/libgcc.a" has
  // two and is dropped as a path.
  const Case cases[] = {
      {"printf", u"%s fichiers, %d sur %5.2f%% et %-10lu", u"", {"fichiers", "sur", "et"}},
      {"positional", u"%1$d fichiers dans %2$s", u"", {"fichiers", "dans"}},
      {"Qt", u"%1 de %2, %L1 octets, %n éléments", u"", {"de", "octets", "éléments"}},
      {"gcc", u"%qs introuvable dans %qD et %+D, %#T, %wd", u"", {"introuvable", "dans", "et"}},
      {"gcc quoted code", u"option %<-fno-inline foo bar%> ignorée", u"", {"option", "ignorée"}},
      {"gcc apostrophe",
       u"l%'extension d%'installation",
       u"",
       {"l", "extension", "d", "installation"}},
      {"python", u"%(count)d fichiers", u"", {"fichiers"}},
      {"braces", u"{name} et {0} et {} et ${HOME} et $PATH", u"", {"et", "et", "et", "et"}},
      {"braces with a space are text", u"{ accolade }", u"", {"accolade"}},
      {"markup", u"<b>gras</b> &amp; <a href=\"x\">lien</a><br/>", u"", {"gras", "lien"}},
      {"a lone < is text", u"a < b", u"", {"a", "b"}},
      {"URLs", u"voir http://gcc.gnu.org/bugs/ ou (https://x.org/a).", u"", {"voir", "ou"}},
      {"www", u"site www.gnu.org", u"", {"site"}},
      {"e-mail", u"écrire à bug-gcc@gnu.org, merci", u"", {"écrire", "à", "merci"}},
      {"paths",
       u"fichier /usr/share/locale, ~/.config et ./a.out ou C:\\\\Windows",
       u"",
       {"fichier", "et", "ou"}},
      {"relative paths", u"lib/gcc/libgcc.a et gcc/config/i386", u"", {"et"}},
      {"a single slash joins words", u"entrée/sortie et/ou", u"", {"entrée", "sortie", "et", "ou"}},
      {"dotted names", u"voir fichier.c et gnu.org.", u"", {"voir", "et"}},
      {"escapes", u"ligne\\nSuivante\\tfin\\\"cité\\\"", u"", {"ligne", "Suivante", "fin", "cité"}},
      {"identifiers", u"__attribute__ x86_64 max_align_t utf8 64bits", u"", {}},
      {"options", u"-Wall et --help", u"", {"et"}},
      {"names", u"l'ABI et NaN et GtkWidget, VALEURs", u"", {"et", "et"}},
      {"accelerators",
       u"&Fichier Enre_gistrer _Ouvrir Fi&chier",
       u"",
       {"Fichier", "Enregistrer", "Ouvrir", "Fichier"}},
      {"an ampersand between words", u"Tom & Jerry && co", u"", {"Tom", "Jerry", "co"}},
      {"apostrophes and hyphens",
       u"l'option d’abord peut-être",
       u"",
       {"l'option", "d’abord", "peut-être"}},
      {"Arabic", u"مرحبا بالعالم", u"", {"مرحبا", "بالعالم"}},
      {"Arabic vowel marks", u"كَتَبَ الولد", u"", {"كَتَبَ", "الولد"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Checked(QString::fromUtf16(c.text), QString::fromUtf16(c.source)), c.words) << c.what;
}

TEST(WordRulesTest, SkipsWordsOfTheSource) {
  // A match need not be exact. "-fno-inline" in the source also covers "inline", "Imageset" covers
  // "imageset", and "l'insn" goes because "insn" is there. The "n" of an escape must not stick to
  // the next word, or "\nldd" would give "nldd" and "ldd" would be checked. If "%r" of "%reloc()"
  // were taken as a placeholder, "eloc" would be left over as a word.
  const Case cases[] = {
      {"verbatim",
       u"Utiliser fstack-protector et GtkWindow",
       u"Use -fstack-protector",
       {"Utiliser", "et"}},
      {"inside quoted code", u"l'option fno-inline", u"option %<-fno-inline%>", {}},
      {"one part of a hyphenated word", u"avec inline", u"-fno-inline", {"avec"}},
      {"first letter's case", u"L'argument imageset", u"Imageset argument", {}},
      {"around an apostrophe", u"l'insn du GCC's", u"insn from GCC", {"du"}},
      {"with its mark", u"&Fichier", u"&Fichier", {}},
      {"after an escape", u"\\nsortie de ldd", u"\\nldd output", {"sortie", "de"}},
      {"glued to a placeholder letter", u"opérateur %reloc()", u"%reloc() operator", {"opérateur"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Checked(QString::fromUtf16(c.text), QString::fromUtf16(c.source)), c.words) << c.what;
}

TEST(WordRulesTest, GivesWhereEachWordStandsAndTheWordWithoutItsMark) {
  const QString text = QStringLiteral("%s Fi&chier  nom_fichier مرحبا");
  const std::vector<SpellWord> words = WordsToCheck(text, SourceWords());
  ASSERT_EQ(words.size(), 3u);
  // The range covers the eight characters with the mark, as a caller needs to find the word in the
  // text, while the word to look up has seven.
  EXPECT_EQ(text.mid(words[0].start, words[0].length), "Fi&chier");
  EXPECT_EQ(words[0].word, "Fichier");
  EXPECT_TRUE(words[0].parts.isEmpty());
  // An inner "_" may join two words of an identifier as well as mark a key.
  EXPECT_EQ(words[1].word, "nomfichier");
  EXPECT_EQ(words[1].parts, QStringList({"nom", "fichier"}));
  // Positions count from the start of the whole text, so the placeholder, the mark and the double
  // space before this word must all be counted.
  EXPECT_EQ(text.mid(words[2].start, words[2].length), QStringLiteral("مرحبا"));
}

TEST(WordRulesTest, AllWordsAppliesNoRule) {
  QStringList words;
  // Under the rules this text would give no word at all: a placeholder, a name in capitals and a
  // dotted name.
  for (const SpellWord& word : AllWords(u"%qs l'ABI fichier.c")) words << word.word;
  EXPECT_EQ(words, QStringList({"qs", "l'ABI", "fichier.c"}));
}

TEST(WordRulesTest, UnclosedConstructsEndSafely) {
  // What opens and never closes takes no more than itself.
  for (const char16_t* text : {u"%", u"%<", u"%<abc", u"{abc", u"<abc", u"&abc", u"\\", u"\\x",
                               u"$", u"${", u"_", u"&", u"l'", u"-"}) {
    const QString t = QString::fromUtf16(text);
    for (const SpellWord& word : WordsToCheck(t, SourceWords())) {
      // A range past the end of the text would make a caller read or mark what is not there.
      EXPECT_GE(word.start, 0);
      EXPECT_LE(word.start + word.length, t.size());
    }
  }
  // The opening "%<" takes its own two characters and "{" its one, so "abc" is still checked in
  // both.
  EXPECT_EQ(Checked(QStringLiteral("%<abc")), QStringList({"abc"}));
  EXPECT_EQ(Checked(QStringLiteral("{abc")), QStringList({"abc"}));
}

}  // namespace
