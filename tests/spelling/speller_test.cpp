/*
 * Checks words against the installed dictionaries: which dictionary and package a language tag
 * leads to, what is correct, what is suggested, and how long added and ignored words last.
 * Speller::Open gives null where no dictionary fits, and the tests then skip themselves. Opening a
 * second speller for the same language shows what was kept in the word list on disk and what
 * belonged to the first speller.
 */
#include "4_spelling/speller.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include "4_spelling/dictionary_package.h"

namespace {

// The dictionaries scripts/deps.sh installs for the tests.
std::unique_ptr<Speller> OpenOrSkip(const char* language) {
  // May return null. The skip cannot be done here, since GTEST_SKIP would leave this function and
  // not the test.
  return Speller::Open(QString::fromLatin1(language));
}

// Declares var in the scope of the test, so it cannot be wrapped in a block or stand as the body
// of an if.
#define REQUIRE_SPELLER(var, language)                             \
  std::unique_ptr<Speller> var = OpenOrSkip(language);             \
  if (!var)                                                        \
  GTEST_SKIP() << "no dictionary for " << language << " (install " \
               << DictionaryPackage(language).toStdString() << ")"

// The country picks the package where it has one, so "de_CH" gives hunspell-de-ch, and otherwise
// the language does, so "en_NZ" gives hunspell-en-us. What follows "." or "@" does not count, "-"
// serves as well as "_", and an unknown or empty language gives an empty name.
TEST(DictionaryPackageTest, NamesTheDebianPackage) {
  const struct {
    const char* language;
    const char* package;
  } cases[] = {
      {"ar", "hunspell-ar"},
      {"fr", "hunspell-fr"},
      {"fr_CA", "hunspell-fr"},
      {"pt_BR", "hunspell-pt-br"},
      {"pt", "hunspell-pt-pt"},
      {"en", "hunspell-en-us"},
      {"en_GB", "hunspell-en-gb"},
      {"en_NZ", "hunspell-en-us"},
      {"de_CH", "hunspell-de-ch"},
      {"de", "hunspell-de-de"},
      {"nb", "hunspell-no"},
      {"fa", "myspell-fa"},
      {"pt-BR.UTF-8", "hunspell-pt-br"},
      {"sr@latin", "hunspell-sr"},
      {"", ""},
      {"xx", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DictionaryPackage(QString::fromLatin1(c.language)), QString::fromLatin1(c.package))
        << c.language;
}

TEST(SpellerTest, OpensTheDictionaryOfTheLanguage) {
  REQUIRE_SPELLER(fr, "fr");
  EXPECT_EQ(Speller::Open(QString()), nullptr);
  EXPECT_EQ(Speller::Open(QStringLiteral("xx")), nullptr);
  // A country Debian has no dictionary of falls back to the language, and a
  // language to one of its countries.
  REQUIRE_SPELLER(fr_lu, "fr_LU.UTF-8");
  // English is optional here: without a dictionary of it the test still passes. Tag() names the
  // dictionary that was opened, not the tag asked for.
  if (std::unique_ptr<Speller> en = Speller::Open(QStringLiteral("en"))) {
    EXPECT_TRUE(en->Tag().startsWith(QStringLiteral("en_"))) << en->Tag().toStdString();
    EXPECT_TRUE(en->IsCorrect(QStringLiteral("color")));
  }
}

TEST(SpellerTest, ChecksAndSuggests) {
  REQUIRE_SPELLER(fr, "fr");
  EXPECT_TRUE(fr->IsCorrect(QStringLiteral("fichier")));
  EXPECT_TRUE(fr->IsCorrect(QStringLiteral("l'option")));
  EXPECT_TRUE(fr->IsCorrect(QStringLiteral("peut-être")));
  EXPECT_FALSE(fr->IsCorrect(QStringLiteral("fichierr")));
  const QStringList suggestions = fr->Suggestions(QStringLiteral("fichierr"));
  ASSERT_FALSE(suggestions.isEmpty());
  // Five is the limit when the caller gives none; the second argument below sets another.
  EXPECT_LE(suggestions.size(), 5);
  EXPECT_EQ(suggestions.first(), QStringLiteral("fichier"));
  EXPECT_EQ(fr->Suggestions(QStringLiteral("fichierr"), 1).size(), 1);
}

TEST(SpellerTest, AsksTheDictionaryOncePerDistinctWord) {
  REQUIRE_SPELLER(fr, "fr");
  for (int i = 0; i < 3; ++i) {
    fr->IsCorrect(QStringLiteral("maison"));
    fr->IsCorrect(QStringLiteral("maisonn"));
  }
  // Six checks but two distinct words: the answer for a wrong word is remembered as well as that
  // for a correct one.
  EXPECT_EQ(fr->DictionaryLookups(), 2u);
}

TEST(SpellerTest, ChecksTheWordsOfAnIdentifierApart) {
  REQUIRE_SPELLER(fr, "fr");
  // The fields are start, length, word and parts. The length 11 counts the "_" of "nom_fichier",
  // which the word itself leaves out. Correct parts are enough, and one wrong part, as below,
  // fails the whole.
  SpellWord joined{0, 11, QStringLiteral("nomfichier"), {"nom", "fichier"}};
  EXPECT_TRUE(fr->IsCorrect(joined));
  SpellWord wrong{0, 11, QStringLiteral("nomfichierr"), {"nom", "fichierr"}};
  EXPECT_FALSE(fr->IsCorrect(wrong));
}

TEST(SpellerTest, AddedWordsGoToTheTranslatorsWordList) {
  REQUIRE_SPELLER(fr, "fr");
  const QString word = QStringLiteral("transtypage");
  // Holds while the word list is still without this word, which is why the tests run with a home
  // folder of their own.
  ASSERT_FALSE(fr->IsCorrect(word));
  const std::uint64_t before = fr->Generation();
  fr->AddToDictionary(word);
  // The number changes with the word list, so results kept from before can be told to be out of
  // date.
  EXPECT_NE(fr->Generation(), before);
  EXPECT_TRUE(fr->IsCorrect(word));
  // Kept in the word list under XDG_CONFIG_HOME, which the test points at a
  // folder of its own, and seen by every dictionary opened later.
  QFile list(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/enchant/fr.dic");
  ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << list.fileName().toStdString();
  EXPECT_TRUE(QString::fromUtf8(list.readAll()).split('\n').contains(word));
  // Used without a null check, because the same dictionary has already been opened above.
  EXPECT_TRUE(Speller::Open(QStringLiteral("fr"))->IsCorrect(word));
}

TEST(SpellerTest, IgnoredWordsLastTheSession) {
  REQUIRE_SPELLER(fr, "fr");
  const QString word = QStringLiteral("co-tableau");
  ASSERT_FALSE(fr->IsCorrect(word));
  fr->IgnoreAll(word);
  EXPECT_TRUE(fr->IsCorrect(word));
  // The first speller is still alive here, yet a second one does not know the ignored word.
  EXPECT_FALSE(Speller::Open(QStringLiteral("fr"))->IsCorrect(word));
}

TEST(SpellerTest, ChecksArabic) {
  REQUIRE_SPELLER(ar, "ar");
  EXPECT_TRUE(ar->IsCorrect(QStringLiteral("الملف")));
  EXPECT_TRUE(ar->IsCorrect(QStringLiteral("مفتوح")));
  EXPECT_FALSE(ar->IsCorrect(QStringLiteral("الملفففف")));
  EXPECT_FALSE(ar->Suggestions(QStringLiteral("الملفف")).isEmpty());
}

}  // namespace
