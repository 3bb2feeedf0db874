/*
 * Runs spelling passes over a small French catalog and over real ones, and checks which entries
 * come out flagged. An EditingSession opens a file, TextsForSpelling takes its texts, and Start
 * hands them with a speller to a pass that may still be running when Start returns. Wait or the
 * event loop then brings the result. A translation stored after the texts were taken has to be
 * passed on with Update. Tests that need a dictionary are skipped where none opens.
 */
#include "4_spelling/catalog_spelling.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

#include "3_catalog/catalog_language.h"
#include "4_session/editing_session.h"
#include "4_spelling/speller.h"
#include "4_spelling/word_rules.h"
#include "tests/test_support.h"

namespace {

// The header is not counted, so the slots run from 0, "Open file", to 4, "Close". The mistakes are
// "fichierr" in slots 0 and 4 and "fichierss" in the second form of slot 3. Slot 1 holds
// placeholders and a quoted option, and slot 2 has no translation, so neither may be flagged.
const char* const kCatalog =
    "msgid \"\"\n"
    "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Language: fr\\n\"\n"
    "\n"
    "#: a.c:1\n"
    "msgid \"Open file\"\n"
    "msgstr \"Ouvrir le fichierr\"\n"
    "\n"
    "#: a.c:2\n"
    "#, c-format\n"
    "msgid \"%s: %qs in %<-fno-inline%>\"\n"
    "msgstr \"%s : %qs dans %<-fno-inline%>\"\n"
    "\n"
    "#: a.c:3\n"
    "msgid \"Save\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: a.c:4\n"
    "msgid \"one file\"\n"
    "msgid_plural \"%d files\"\n"
    "msgstr[0] \"un fichier\"\n"
    "msgstr[1] \"%d fichierss\"\n"
    "\n"
    "#: a.c:5\n"
    "msgid \"Close\"\n"
    "msgstr \"Fermer le fichierr\"\n";

// The folder is declared first and so destroyed last, after the session that has its file open.
// The speller is null where no French dictionary opens; it is shared because a pass takes it too.
struct Fixture {
  TempDir dir;
  EditingSession session;
  std::shared_ptr<Speller> speller = Speller::Open(QStringLiteral("fr"));
  Fixture() {
    WriteBytes(dir.File("fr.po"), kCatalog);
    session.Open(dir.File("fr.po"));
  }
};

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used in the test
// body itself; in a helper function it would leave the helper and the test would go on.
#define REQUIRE_FRENCH(f) \
  if (!(f).speller) GTEST_SKIP() << "no French dictionary (install hunspell-fr)"

TEST(CatalogSpellingTest, FindsTheEntriesWithAMisspelledWord) {
  Fixture f;
  REQUIRE_FRENCH(f);
  CatalogSpelling spelling;
  spelling.Start(TextsForSpelling(f.session), f.speller);
  spelling.Wait();
  ASSERT_EQ(spelling.size(), 5);
  const bool expected[] = {true, false, false, true, true};
  for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(spelling.Misspelled(slot), expected[slot]) << slot;
  // Round the catalog from any entry, and from none.
  EXPECT_EQ(spelling.NextMisspelled(-1), 0);
  // The search begins after the given slot: slot 0 is flagged itself, yet the answer is 3. From 4,
  // the last, it wraps round to 0.
  EXPECT_EQ(spelling.NextMisspelled(0), 3);
  EXPECT_EQ(spelling.NextMisspelled(3), 4);
  EXPECT_EQ(spelling.NextMisspelled(4), 0);
  // Slots outside 0 to 4 answer false, so a caller with no current entry can ask as well.
  EXPECT_FALSE(spelling.Misspelled(5));
  EXPECT_FALSE(spelling.Misspelled(-1));
}

void ExpectSameEntries(const EditingSession& session, const SpellingTexts& texts) {
  // An ASSERT leaves this helper but not the test that called it. Here it stops the loop from
  // indexing texts of the wrong size.
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(session.catalog().EntryCount()));
  for (std::int32_t slot = 0; slot < session.catalog().EntryCount(); ++slot) {
    const SpellingEntry want = EntryForSpelling(session, slot);
    const SpellingEntry got = texts.Entry(static_cast<std::size_t>(slot));
    ASSERT_EQ(got.source, want.source) << "slot " << slot;
    ASSERT_EQ(got.source_plural, want.source_plural) << "slot " << slot;
    ASSERT_EQ(got.translations, want.translations) << "slot " << slot;
  }
}

// The texts taken for a pass are the entries as the session has them: those
// read from the file's text and those stored since, plural or not, in every
// real catalog (multi-line values, contexts, six plural forms, no references).
TEST(CatalogSpellingTest, TakesEveryEntryAsTheSessionHasIt) {
  for (const char* name :
       {"gcc-fr.po", "gimp-ar.po", "inkscape-fr.po", "iso_639-3-fr.po", "postgres-ru.po"}) {
    SCOPED_TRACE(name);
    EditingSession session;
    session.Open(std::string(TRANSLATE_CATALOGS_DIR) + "/" + name);
    ExpectSameEntries(session, TextsForSpelling(session));
    // A stored translation is taken as stored, not as the file has it.
    for (const std::int32_t slot : {0, session.catalog().EntryCount() / 2}) {
      // Show chooses the entry that Store then writes to.
      session.Show(slot);
      session.Store(QStringLiteral("nouveau texte"));
    }
    const SpellingTexts texts = TextsForSpelling(session);
    ExpectSameEntries(session, texts);
    // Compares with the literal text, because ExpectSameEntries takes both sides from the session
    // and would pass if both missed the store.
    EXPECT_EQ(texts.Entry(0).translations.front(), "nouveau texte");
  }
}

// A plural entry with a stored form is taken as stored; the others, looked at
// or not, as the file has them.
TEST(CatalogSpellingTest, TakesEveryPluralEntryAsTheSessionHasIt) {
  for (const char* name : {"gimp-ar.po", "postgres-ru.po"}) {
    SCOPED_TRACE(name);
    EditingSession session;
    session.Open(std::string(TRANSLATE_CATALOGS_DIR) + "/" + name);
    std::vector<std::int32_t> plural;
    for (std::int32_t s = 0; s < session.catalog().EntryCount(); ++s)
      if (session.catalog().Plurals.IsPlural(s)) plural.push_back(s);
    ASSERT_GE(plural.size(), 3u);
    // Forms count from 0, so the last of six is form 5. It is the one that translations.back()
    // reads below.
    session.ShowForm(plural[0], session.FormCount(plural[0]) - 1);
    ASSERT_EQ(session.Store(QStringLiteral("nouveau texte")).result, StoreResult::kStored);
    session.ShowForm(plural[1], 0);  // looked at, not stored
    const SpellingTexts texts = TextsForSpelling(session);
    ExpectSameEntries(session, texts);
    EXPECT_EQ(texts.Entry(static_cast<std::size_t>(plural[0])).translations.back(),
              "nouveau texte");
  }
}

TEST(CatalogSpellingTest, KeepsUpWithStoredTranslations) {
  Fixture f;
  REQUIRE_FRENCH(f);
  CatalogSpelling spelling;
  spelling.Start(TextsForSpelling(f.session), f.speller);
  spelling.Wait();
  f.session.Show(0);
  ASSERT_EQ(f.session.Store(QStringLiteral("Ouvrir le fichier")).result, StoreResult::kStored);
  // The spelling holds texts of its own and does not see the store; Update hands it the new text
  // of this one slot.
  spelling.Update(0, EntryForSpelling(f.session, 0));
  EXPECT_FALSE(spelling.Misspelled(0));
  f.session.Show(2);
  ASSERT_EQ(f.session.Store(QStringLiteral("Enregistrerr")).result, StoreResult::kStored);
  spelling.Update(2, EntryForSpelling(f.session, 2));
  EXPECT_TRUE(spelling.Misspelled(2));
  // Slot 0 is no longer flagged and slot 2 now is, so the first one found is 2, ahead of 3 and 4.
  EXPECT_EQ(spelling.NextMisspelled(-1), 2);
}

TEST(CatalogSpellingTest, AnUpdateDuringThePassOutlivesIt) {
  Fixture f;
  REQUIRE_FRENCH(f);
  CatalogSpelling spelling;
  spelling.Start(TextsForSpelling(f.session), f.speller);
  // The pass holds the texts from before the store.
  f.session.Show(0);
  ASSERT_EQ(f.session.Store(QStringLiteral("Ouvrir le fichier")).result, StoreResult::kStored);
  // The pass may be running or already over at this point. Either way the update has to win,
  // although the texts of the pass still say "fichierr" for slot 0.
  spelling.Update(0, EntryForSpelling(f.session, 0));
  spelling.Wait();
  EXPECT_FALSE(spelling.Misspelled(0));
  // Slot 4 had no update, so this result comes from the pass and shows that the update did not end
  // it.
  EXPECT_TRUE(spelling.Misspelled(4));
}

TEST(CatalogSpellingTest, ReportsFromTheEventLoopWithoutBlockingIt) {
  Fixture f;
  REQUIRE_FRENCH(f);
  CatalogSpelling spelling;
  bool done = false;
  spelling.Start(TextsForSpelling(f.session), f.speller, [&done] { done = true; });
  EXPECT_FALSE(done);  // never called from inside Start
  QElapsedTimer clock;
  clock.start();
  // Gives up after ten seconds, so a callback that does not come fails the assertion below instead
  // of hanging the test.
  while (!done && clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(done);
  EXPECT_FALSE(spelling.Running());
  EXPECT_TRUE(spelling.Misspelled(4));
}

TEST(CatalogSpellingTest, OpensTheDictionaryAwayFromTheCaller) {
  Fixture f;
  REQUIRE_FRENCH(f);
  CatalogSpelling spelling;
  std::shared_ptr<Speller> opened;
  int heard = 0;
  // This form of Start takes a language tag in place of a speller, and hands the speller it opened
  // to the callback.
  spelling.Start(TextsForSpelling(f.session), QStringLiteral("fr"),
                 [&](std::shared_ptr<Speller> speller) {
                   opened = speller;
                   ++heard;
                 });
  // Stored before the dictionary is open: checked once it is.
  f.session.Show(0);
  ASSERT_EQ(f.session.Store(QStringLiteral("Ouvrir le fichier")).result, StoreResult::kStored);
  spelling.Update(0, EntryForSpelling(f.session, 0));
  spelling.Wait();
  // The event loop has not been run here, so Wait has to deliver the callback itself, and once.
  EXPECT_EQ(heard, 1);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->Tag(), QStringLiteral("fr"));
  EXPECT_FALSE(spelling.Misspelled(0));
  EXPECT_TRUE(spelling.Misspelled(4));

  // A language without a dictionary still calls back, with null. The new Start also drops the
  // results of the first pass: slot 4 was flagged above, and now nothing is found.
  spelling.Start(TextsForSpelling(f.session), QStringLiteral("xx"),
                 [&](std::shared_ptr<Speller> speller) {
                   opened = speller;
                   ++heard;
                 });
  spelling.Wait();
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(opened, nullptr);
  EXPECT_FALSE(spelling.Running());
  EXPECT_EQ(spelling.NextMisspelled(-1), -1);
}

TEST(CatalogSpellingTest, WithoutADictionaryNothingIsMisspelled) {
  Fixture f;
  CatalogSpelling spelling;
  spelling.Start(TextsForSpelling(f.session), nullptr);
  // With a null speller no pass is started, so there is nothing to wait for, and a later Update
  // has to be accepted without flagging anything.
  EXPECT_FALSE(spelling.Running());
  EXPECT_EQ(spelling.NextMisspelled(-1), -1);
  spelling.Update(0, EntryForSpelling(f.session, 0));
  EXPECT_FALSE(spelling.Misspelled(0));
}

TEST(CatalogSpellingTest, StoppingMidwayForgetsThePass) {
  Fixture f;
  REQUIRE_FRENCH(f);
  // Declared outside the block below, so the reference held by the callback stays valid even if it
  // were called after the spelling is gone.
  bool done = false;
  {
    CatalogSpelling spelling;
    spelling.Start(TextsForSpelling(f.session), f.speller, [&done] { done = true; });
    spelling.Stop();
    EXPECT_EQ(spelling.size(), 0);
    spelling.Start(TextsForSpelling(f.session), f.speller);
  }  // destroyed while running
  // Gives a callback still in the queue its chance to run, which the check below would then
  // notice.
  QCoreApplication::processEvents();
  EXPECT_FALSE(done);
}

// The real catalogs: every word the rules give is a word, never a piece of a
// placeholder, and each distinct word is asked of the dictionary once.
TEST(CatalogSpellingTest, RealCatalogsFlagNoPlaceholder) {
  for (const char* name : {"gcc-fr.po", "gimp-ar.po", "inkscape-fr.po"}) {
    SCOPED_TRACE(name);
    EditingSession session;
    session.Open(std::string(TRANSLATE_CATALOGS_DIR) + "/" + name);
    const std::string language =
        CatalogLanguage(session.catalog().Layout().header, session.catalog().PoPath);
    std::shared_ptr<Speller> speller = Speller::Open(QString::fromStdString(language));
    // This skip ends the whole test, so the catalogs after this one are not looked at either.
    if (!speller) GTEST_SKIP() << "no dictionary for " << language;
    const SpellingTexts texts = TextsForSpelling(session);
    // Holds whole words and the parts of joined ones, since a check may ask the dictionary about
    // either.
    QSet<QString> distinct;
    int flagged = 0;
    for (std::size_t slot = 0; slot < texts.size(); ++slot) {
      const SpellingEntry entry = texts.Entry(slot);
      SourceWords source(texts.codec.Decode(entry.source));
      // The plural source counts too, so a name copied from either source text is left out of the
      // check.
      source.Add(texts.codec.Decode(entry.source_plural));
      for (const std::string& bytes : entry.translations) {
        const QString text = texts.codec.Decode(bytes);
        for (const SpellWord& word : WordsToCheck(text, source)) {
          distinct.insert(word.word);
          for (const QString& part : word.parts) distinct.insert(part);
          // A word at the very start has nothing before it; a space stands in, so the index does
          // not go below 0.
          const QChar before = word.start > 0 ? text[word.start - 1] : QChar(u' ');
          EXPECT_TRUE(before != u'%' && before != u'\\')
              << text.toStdString() << " | " << word.word.toStdString();
          for (const QChar c : word.word) EXPECT_FALSE(c.isDigit()) << word.word.toStdString();
          if (!speller->IsCorrect(word)) ++flagged;
        }
      }
    }
    const std::uint64_t asked = speller->DictionaryLookups();
    // A bound and not an equality: a joined word adds itself and its parts to the set, but the
    // check need not look up each of them.
    EXPECT_LE(asked, static_cast<std::uint64_t>(distinct.size()));
    EXPECT_GT(flagged, 0);
    CatalogSpelling spelling;
    // Uses the same speller as the loop, with the answers it already remembers; a fresh one would
    // have to ask again.
    spelling.Start(texts, speller);
    spelling.Wait();
    // The pass found nothing the loop above had not asked already.
    EXPECT_EQ(speller->DictionaryLookups(), asked);
    EXPECT_GE(spelling.NextMisspelled(-1), 0);
  }
}

}  // namespace
