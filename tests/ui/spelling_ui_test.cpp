/*
 * Drives the real window to check spelling: wavy underlines in the translation box, the context
 * menu over a word, the walk from one misspelled entry to the next, and the notice about a missing
 * dictionary. Most tests begin with OpenIn, which writes the settings and a catalog, starts the
 * window, opens the catalog and waits for its check. They then type, trigger menu items or store,
 * and read the result from the box, the session, the catalog or the status bar. After a change
 * that sets off a new check of the entries, Wait has to come before NextMisspelled is asked
 * directly.
 */
#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <memory>

#include "4_spelling/speller.h"
#include "5_ui/spelling_box.h"
#include "tests/ui/spelling_catalogs.h"
#include "tests/ui/ui_harness.h"

namespace {

class SpellingUiTest : public UiTest {
 protected:
  // Opens a catalog in `language` and waits for its dictionary and its
  // first check; false when the dictionary is not installed.
  bool OpenIn(const std::string& language, const QStringList& translations,
              const std::string& right_to_left = "False") {
    // The settings go in before Start, because the window takes its reading direction from them as
    // it starts.
    WriteSettings("Test", "UTF-8", right_to_left);
    const std::string path = dir().File("catalog.po");
    WriteBytes(path, SpellingCatalog(language, translations));
    Start();
    OpenFile(path);
    form().spelling().Wait();
    // This opens the dictionary separately, just to tell whether it is there. On false the window
    // is still up with the catalog open, which the test for a missing dictionary relies on.
    return Speller::Open(QString::fromStdString(language)) != nullptr;
  }
  QPlainTextEdit* Box() { return Find<QPlainTextEdit>("Text2"); }
  SpellingBox* Spelling() { return Box()->findChild<SpellingBox*>(); }
  // The context menu over the first `word` of the box.
  std::unique_ptr<QMenu> MenuOver(const QString& word) {
    return std::unique_ptr<QMenu>(Spelling()->MenuAt(WhereWordIs(Box(), word)));
  }
  static QAction* Item(QMenu* menu, const char* name) {
    for (QAction* action : menu->actions())
      if (action->objectName() == QLatin1String(name)) return action;
    return nullptr;
  }
};

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in and
// must therefore end the test body itself. It is variadic because the commas inside a braced list
// would otherwise split it into several macro arguments.
#define OPEN_OR_SKIP(...) \
  if (!OpenIn(__VA_ARGS__)) GTEST_SKIP() << "dictionary not installed"

TEST_F(SpellingUiTest, UnderlinesWhatIsTypedAndMisspelled) {
  OPEN_OR_SKIP("fr", {"Ouvrir", "Fermer"});
  EXPECT_TRUE(UnderlinedWords(Box()).isEmpty());
  // The elided article belongs to the word: "l'optionn" is underlined whole, not just "optionn".
  TypeTranslation(QStringLiteral("Ouvrir le fichierr, puis l'optionn"));
  EXPECT_EQ(UnderlinedWords(Box()), QStringList({"fichierr", "l'optionn"}));
  // Placeholders, markup, addresses and the words of the source never are.
  TypeTranslation(
      QStringLiteral("%qs %<-fno-inlinee%> {nomm} <bb>x</bb> http://x.org/abcc "
                     "bug@gnu.orgg /usr/libb Source"));
  EXPECT_TRUE(UnderlinedWords(Box()).isEmpty()) << UnderlinedWords(Box()).join(',').toStdString();
}

TEST_F(SpellingUiTest, ASuggestionReplacesTheWordAsAnEditNotStored) {
  OPEN_OR_SKIP("fr", {"Ouvrir le fichierr"});
  ASSERT_EQ(UnderlinedWords(Box()), QStringList({"fichierr"}));
  // The menu owns the actions collected below, so it has to stay alive until the chosen one has
  // been triggered.
  std::unique_ptr<QMenu> menu = MenuOver(QStringLiteral("fichierr"));
  QList<QAction*> suggestions;
  for (QAction* action : menu->actions())
    if (action->objectName() == "spell_suggestion") suggestions << action;
  ASSERT_FALSE(suggestions.isEmpty());
  EXPECT_LE(suggestions.size(), 5);
  EXPECT_EQ(suggestions.first()->text(), "fichier");
  // The box's own items stay below.
  EXPECT_NE(Item(menu.get(), "edit-copy"), nullptr);
  suggestions.first()->trigger();
  EXPECT_EQ(Text2(), "Ouvrir le fichier");
  EXPECT_TRUE(UnderlinedWords(Box()).isEmpty());
  // The replacement lives in the box alone: the session sees an edit, while the catalog keeps the
  // old text and the window stays unmodified until the edit is stored.
  EXPECT_TRUE(form().session().HasUnstoredEdit(Text2()));
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "Ouvrir le fichierr");
  EXPECT_FALSE(form().isWindowModified());
  // One edit: Ctrl+Z takes it back whole.
  Box()->undo();
  EXPECT_EQ(Text2(), "Ouvrir le fichierr");
}

TEST_F(SpellingUiTest, AWordWithoutAMisspellingGetsTheBoxsMenuAlone) {
  OPEN_OR_SKIP("fr", {"Ouvrir le fichierr"});
  // The entry does hold a misspelling, but the menu goes by the word under the point, and "Ouvrir"
  // is correct.
  std::unique_ptr<QMenu> menu = MenuOver(QStringLiteral("Ouvrir"));
  EXPECT_EQ(Item(menu.get(), "spell_add"), nullptr);
  EXPECT_EQ(Item(menu.get(), "spell_suggestion"), nullptr);
}

TEST_F(SpellingUiTest, AddAndIgnoreAcceptTheWordEverywhere) {
  // Two pairs of entries, each sharing one unknown word, so that accepting a word in the shown
  // entry must also clear the other entry of its pair.
  OPEN_OR_SKIP("fr", {"un transtypage", "deux transtypage", "un co-tableau", "deux co-tableau"});
  // Searching from -1 starts ahead of entry 0, so entry 0 itself can be the answer. A result of -1
  // means that nothing is misspelled.
  EXPECT_EQ(form().spelling().NextMisspelled(-1), 0);
  MenuOver(QStringLiteral("transtypage")).get();
  // The temporary menu lives to the end of the full expression, so it is still there while its
  // action runs.
  Item(MenuOver(QStringLiteral("transtypage")).get(), "spell_add")->trigger();
  EXPECT_TRUE(UnderlinedWords(Box()).isEmpty());
  // The box loses its underline at once, but the other entries are only known to be checked again
  // after Wait.
  form().spelling().Wait();
  // Entry 1 was misspelled only by the word added.
  EXPECT_EQ(form().spelling().NextMisspelled(-1), 2);
  // A newly opened speller knows the added word, so adding reaches beyond the session's own
  // checker, unlike ignoring below.
  EXPECT_TRUE(Speller::Open(QStringLiteral("fr"))->IsCorrect(QStringLiteral("transtypage")));

  // The menu needs the word in the box, and entry 2 is the first that holds "co-tableau".
  form().SelectEntry(2);
  Item(MenuOver(QStringLiteral("co-tableau")).get(), "spell_ignore")->trigger();
  EXPECT_TRUE(UnderlinedWords(Box()).isEmpty());
  form().spelling().Wait();
  EXPECT_EQ(form().spelling().NextMisspelled(-1), -1);
  // For this session only.
  EXPECT_FALSE(Speller::Open(QStringLiteral("fr"))->IsCorrect(QStringLiteral("co-tableau")));
}

TEST_F(SpellingUiTest, ChecksArabicRightToLeft) {
  OPEN_OR_SKIP("ar", {"الملف مفتوح"}, "True");
  EXPECT_EQ(Box()->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
  EXPECT_TRUE(UnderlinedWords(Box()).isEmpty());
  TypeTranslation(QStringLiteral("الملففف مفتوح"));
  EXPECT_EQ(UnderlinedWords(Box()), QStringList({QStringLiteral("الملففف")}));
  std::unique_ptr<QMenu> menu = MenuOver(QStringLiteral("الملففف"));
  EXPECT_NE(Item(menu.get(), "spell_suggestion"), nullptr);
}

// A catalog named on the command line is read before the window shows, and
// its check waits until the window has painted: it then runs as after Open,
// its misspellings found and a missing dictionary named.
TEST_F(SpellingUiTest, ACatalogNamedAtStartIsCheckedOnceTheWindowHasPainted) {
  WriteSettings("Test", "UTF-8", "False");
  for (const char* language : {"fr", "de_DE"}) {
    SCOPED_TRACE(language);
    const std::string path = dir().File(std::string(language) + ".po");
    WriteBytes(path, SpellingCatalog(language, {"Ouvrir", "le fichierr"}));
    Start({QString::fromStdString(path)});
    // The check starts only after painting, so the test polls until both entries are counted, for
    // at most ten seconds, before it waits for the check to finish.
    ASSERT_TRUE(QTest::qWaitFor([this] { return form().spelling().size() == 2; }, 10000));
    form().spelling().Wait();
    if (Speller::Open(QString::fromLatin1(language))) {
      EXPECT_EQ(form().spelling().NextMisspelled(-1), 1);
      continue;
    }
    EXPECT_TRUE(QTest::qWaitFor([this] {
      return form().statusBar()->currentMessage().contains("hunspell-de-de");
    })) << form().statusBar()->currentMessage().toStdString();
  }
}

TEST_F(SpellingUiTest, WithoutADictionaryTheStatusBarNamesThePackage) {
  // The reverse of OPEN_OR_SKIP: this test makes sense only where the dictionary is absent, so the
  // result of OpenIn is not looked at.
  if (Speller::Open(QStringLiteral("de_DE"))) GTEST_SKIP() << "a German dictionary is installed";
  OpenIn("de_DE", {"Datei öffnenn"});
  const QString said = form().statusBar()->currentMessage();
  EXPECT_TRUE(said.contains("hunspell-de-de")) << said.toStdString();
  EXPECT_TRUE(UnderlinedWords(Box()).isEmpty());
  // Cleared so that the text found next can only come from the command, not from opening the
  // catalog.
  form().statusBar()->clearMessage();
  Trigger("mnu_nextmisspelled");
  EXPECT_TRUE(form().statusBar()->currentMessage().contains("hunspell-de-de"));
  // Opened again, the catalog is announced again.
  form().statusBar()->clearMessage();
  OpenFile(dir().File("catalog.po"));
  form().spelling().Wait();
  QCoreApplication::processEvents();
  EXPECT_TRUE(form().statusBar()->currentMessage().contains("hunspell-de-de"));
  // The missing dictionary is reported in the status bar alone, without a message box to answer.
  EXPECT_TRUE(messages().empty());
}

TEST_F(SpellingUiTest, NextMisspelledWalksTheCatalogRound) {
  OPEN_OR_SKIP("fr",
               {"Ouvrir le fichierr", "Fermer", "%s : %qs %<-fnoo%>", "Enregistrerr", "Quitter"});
  ASSERT_EQ(form().session().ShownSlot(), 0);
  // Entry 1 is correct and entry 2 is made of placeholders, so the walk goes from 0 to 3. The next
  // step passes entry 4 and wraps round to 0.
  Trigger("mnu_nextmisspelled");
  EXPECT_EQ(form().session().ShownSlot(), 3);
  Trigger("mnu_nextmisspelled");
  EXPECT_EQ(form().session().ShownSlot(), 0);
  // A stored fix counts at once.
  TypeTranslation(QStringLiteral("Ouvrir le fichier"));
  // Command2 stores the edit. Without that the next command would meet an unstored edit and ask
  // about it.
  Click("Command2");
  Trigger("mnu_nextmisspelled");
  EXPECT_EQ(form().session().ShownSlot(), 3);
  TypeTranslation(QStringLiteral("Enregistrer"));
  Click("Command2");
  // With entries 0 and 3 both fixed, a full round finds nothing, so the shown entry stays and the
  // status bar says why.
  Trigger("mnu_nextmisspelled");
  EXPECT_EQ(form().session().ShownSlot(), 3);
  EXPECT_EQ(form().statusBar()->currentMessage(), "No misspelled words");
  EXPECT_TRUE(messages().empty());
}

TEST_F(SpellingUiTest, UndoingAStoreBringsItsMisspellingBack) {
  OPEN_OR_SKIP("fr", {"Ouvrir", "Fermerr"});
  form().SelectEntry(1);
  TypeTranslation(QStringLiteral("Fermer"));
  Click("Command2");
  Trigger("mnu_nextmisspelled");
  EXPECT_EQ(form().statusBar()->currentMessage(), "No misspelled words");
  Trigger("mnu_undo");
  ASSERT_EQ(form().catalog().MsgStrs.at(1), "Fermerr");
  // Moved away from entry 1, so that arriving there again proves that the command found the
  // restored misspelling.
  form().SelectEntry(0);
  Trigger("mnu_nextmisspelled");
  EXPECT_EQ(form().session().ShownSlot(), 1);
}

TEST_F(SpellingUiTest, AnUpdateFromATemplateIsCheckedAnew) {
  OPEN_OR_SKIP("fr", {"Ouvrir", "Fermerr"});
  // The template puts a new entry first: the misspelled one becomes entry 2.
  const std::string pot = dir().File("catalog.pot");
  WriteBytes(pot,
             "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
             "\n#: src/new.c:1\nmsgid \"Brand new\"\nmsgstr \"\"\n"
             "\n#: src/spell.c:0\nmsgid \"Source 0\"\nmsgstr \"\"\n"
             "\n#: src/spell.c:1\nmsgid \"Source 1\"\nmsgstr \"\"\n");
  Choose(pot);
  Trigger("mnu_update");
  ASSERT_EQ(form().session().EntryCount(), 3);
  form().spelling().Wait();
  // The results have grown from two entries to three along with the catalog, so entry numbers in
  // both mean the same again.
  EXPECT_EQ(form().spelling().size(), 3);
  Trigger("mnu_nextmisspelled");
  EXPECT_EQ(form().session().ShownSlot(), 2);
  EXPECT_EQ(Text2(), "Fermerr");
}

TEST_F(SpellingUiTest, NextMisspelledAsksAboutAnEditNotStored) {
  OPEN_OR_SKIP("fr", {"Ouvrir", "Fermerr"});
  TypeTranslation(QStringLiteral("Ouvrir tout"));
  // The answer is set up before the command, which asks its question while it runs. Cancel must
  // keep both the entry and the typed text, although entry 1 is misspelled.
  Answer(MsgAnswer::kCancel);
  Trigger("mnu_nextmisspelled");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(form().session().ShownSlot(), 0);
  EXPECT_EQ(Text2(), "Ouvrir tout");
}

}  // namespace
