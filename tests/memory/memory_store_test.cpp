/*
 * Puts the translation memory through one set of behaviour tests twice, on an SQLite file and on a
 * PostgreSQL database. The test parameter picks the back end: the fixture opens a store for it and
 * hands that to a TranslationMemory. Tests then write units by Upsert, AddYours or Seed and read
 * them back by Lookup, often flattened to one string per suggestion. Those strings are compared as
 * ordered lists, so both back ends must agree on ranking and scores as well as on content. The
 * PostgreSQL run is skipped where no server is installed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>

#include "4_memory/memory_error.h"
#include "4_memory/postgres_store.h"
#include "4_memory/sqlite_store.h"
#include "4_memory/translation_memory.h"
#include "tests/memory/memory_fixtures.h"
#include "tests/memory/postgres_cluster.h"
#include "tests/test_support.h"

namespace {

// The same behaviour on both back ends: each test gets an empty store, and
// Reopen() gives a second connection to it, as a second editor has.
class MemoryBackEnd : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") {
      cluster_ = PostgresCluster::Shared();
      // GTEST_SKIP returns from SetUp at once and the test body is not run, so memory_ may stay
      // null here.
      if (!cluster_) GTEST_SKIP() << "no PostgreSQL server is installed here";
      url_ = cluster_->NewDatabase();
    }
    // For PostgreSQL url_ must be filled before this call, because Reopen() connects with it.
    memory_ = std::make_unique<TranslationMemory>(Reopen());
  }

  // Each call builds a new store on the same url_ or the same file in dir_, so what one connection
  // has written can be checked through another.
  std::unique_ptr<MemoryStore> Reopen() {
    if (GetParam() == "postgres") return std::make_unique<PostgresStore>(url_);
    return std::make_unique<SqliteStore>(dir_.File("memory.sqlite"), false);
  }

  MemoryStore& store() { return memory_->store(); }

  // Flattens each suggestion to a line such as "100 Quitter [coreutils (system)]". Only forms[0]
  // is shown, so tests of plurals must look at the forms themselves.
  std::vector<std::string> Texts(const std::vector<Suggestion>& suggestions) {
    std::vector<std::string> texts;
    for (const Suggestion& s : suggestions)
      texts.push_back(std::to_string(s.score) + " " + s.forms[0] + " [" + s.origin.Text() + "]");
    return texts;
  }

  TempDir dir_;
  PostgresCluster* cluster_ = nullptr;
  std::string url_;
  // Declared last and so destroyed first, while dir_ and the database file in it still exist.
  std::unique_ptr<TranslationMemory> memory_;
};

TEST_P(MemoryBackEnd, ExactFirstThenSimilarWithScoresAndOrigins) {
  store().Upsert({
      SystemUnit("fr", "Open file", "Ouvrir le fichier", "coreutils"),
      SystemUnit("fr", "Open file", "Ouvrir un fichier", "tar"),
      SystemUnit("fr", "Open a file", "Ouvrir un fichier", "gedit"),
      SystemUnit("fr", "Open files", "Ouvrir des fichiers", "nautilus"),
      SystemUnit("fr", "Close window", "Fermer la fenêtre", "gedit"),
      SystemUnit("ar", "Open file", "افتح الملف", "coreutils"),
  });
  // The list is exact: coreutils must come before tar at the same score, and "Open a file", though
  // stored for fr, must not appear.
  EXPECT_EQ(Texts(memory_->Lookup("fr", {"", "Open file", ""})),
            (std::vector<std::string>{
                "100 Ouvrir le fichier [coreutils (system)]",
                "100 Ouvrir un fichier [tar (system)]",
                "70 Ouvrir des fichiers [nautilus (system)]",
            }));
  EXPECT_EQ(Texts(memory_->Lookup("ar", {"", "Open file", ""})),
            (std::vector<std::string>{"100 افتح الملف [coreutils (system)]"}));
  EXPECT_TRUE(memory_->Lookup("de", {"", "Open file", ""}).empty());
  EXPECT_TRUE(memory_->Lookup("", {"", "Open file", ""}).empty());
  // Another context is not the same source.
  const auto in_menu = memory_->Lookup("fr", {"menu", "Open file", ""});
  // ASSERT rather than EXPECT, since indexing an empty result below would be undefined.
  ASSERT_FALSE(in_menu.empty());
  // The same msgid under another context stays one point short of 100, the score an identical
  // source gets.
  EXPECT_EQ(in_menu[0].score, 99);
  // A threshold keeps what reaches it.
  EXPECT_EQ(memory_->Lookup("fr", {"", "Open file", ""}, 1, 5, 100).size(), 2u);
  // The fourth argument caps the count: two units score 100 here, but a limit of 1 returns one.
  EXPECT_EQ(memory_->Lookup("fr", {"", "Open file", ""}, 1, 1).size(), 1u);
}

TEST_P(MemoryBackEnd, AtMostFiveAndYoursAboveTheSystemsAtTheSameScore) {
  std::vector<MemoryUnit> units;
  for (const char* domain : {"a", "b", "c", "d", "e", "f", "g"})
    units.push_back(SystemUnit("fr", "Quit", std::string("Quitter ") + domain, domain));
  // Added last yet expected first, so the rank comes from the kind of origin and not from
  // insertion order. All eight units score 100, and the default limit of five leaves out three of
  // the system's.
  units.push_back(YoursUnit("fr", "Quit", "Quitter", "/home/t/gimp-fr.po", "2026-12-20"));
  store().Upsert(units);
  const auto found = memory_->Lookup("fr", {"", "Quit", ""});
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(found[0].forms[0], "Quitter");
  EXPECT_EQ(found[0].origin.Text(), "yours: gimp-fr.po, 2026-12-20");
  // A save of the same file later updates its translation in place.
  store().Upsert({YoursUnit("fr", "Quit", "Sortir", "/home/t/gimp-fr.po", "2026-12-21")});
  const auto again = memory_->Lookup("fr", {"", "Quit", ""});
  EXPECT_EQ(again[0].forms[0], "Sortir");
  EXPECT_EQ(again[0].origin.date, "2026-12-21");
  // Had the later save added a second unit, the old "Quitter" would stand here; a system unit in
  // second place shows that it was replaced.
  EXPECT_EQ(again[1].forms[0], "Quitter a");
}

TEST_P(MemoryBackEnd, ACountryFindsItsLanguageButNotTheOtherWay) {
  store().Upsert({SystemUnit("pt", "Save", "Guardar"), SystemUnit("pt_BR", "Save", "Salvar")});
  // Both units score 100, so the order also checks that the country's own translation goes ahead
  // of the plain language's.
  EXPECT_EQ(Texts(memory_->Lookup("pt_BR", {"", "Save", ""})),
            (std::vector<std::string>{"100 Salvar [coreutils (system)]",
                                      "100 Guardar [coreutils (system)]"}));
  EXPECT_EQ(Texts(memory_->Lookup("pt", {"", "Save", ""})),
            (std::vector<std::string>{"100 Guardar [coreutils (system)]"}));
}

TEST_P(MemoryBackEnd, PluralsOnlyFromEntriesWithAsManyForms) {
  // Makes units that share one source and differ only in the number of forms and the origin, so
  // the form count alone decides which is found.
  auto plural = [](const std::string& language, std::vector<std::string> forms,
                   const std::string& domain) {
    return MemoryUnit{language,
                      {"", "%d file", "%d files"},
                      std::move(forms),
                      {MemoryOrigin::Kind::kSystem, domain, "/x/" + domain + ".mo", ""}};
  };
  store().Upsert({plural("ar", {"0", "1", "2", "3", "4", "5"}, "six"),
                  plural("ar", {"a", "b"}, "two"),
                  SystemUnit("ar", "%d file", "ملف %d", "single")});
  // The third argument is the number of forms wanted. The units with two forms and with one are
  // left out, although their language and msgid match.
  const auto six = memory_->Lookup("ar", {"", "%d file", "%d files"}, 6);
  ASSERT_EQ(six.size(), 1u);
  EXPECT_EQ(six[0].forms.size(), 6u);
  EXPECT_EQ(six[0].score, 100);
  const auto two = memory_->Lookup("ar", {"", "%d file", "%d files"}, 2);
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].origin.domain, "two");
  // With an empty msgid_plural and the default form count, the two plural units must stay out,
  // even though they have the same msgid.
  const auto single = memory_->Lookup("ar", {"", "%d file", ""});
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].origin.domain, "single");
}

TEST_P(MemoryBackEnd, ASecondEditorSeesTheFirstOnesSavedWork) {
  std::unique_ptr<MemoryStore> second_store = Reopen();
  TranslationMemory second(std::move(second_store));
  // The second connection has now looked this source up once, so an empty answer kept from here
  // would make the checks after the save fail.
  EXPECT_TRUE(second.Lookup("fr", {"", "Quit", ""}).empty());
  const std::string po = dir_.File("gimp-fr.po");
  WriteBytes(po, PoHeader() +
                     "#: a.c:1\nmsgid \"Quit\"\nmsgstr \"Quitter\"\n\n"
                     "#: a.c:2\n#, fuzzy\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n\n"
                     "#: a.c:3\nmsgid \"Close\"\nmsgstr \"\"\n\n"
                     "#: a.c:4\nmsgctxt \"verb\"\nmsgid \"Save\"\nmsgstr \"Enregistrer\"\n\n"
                     "#: a.c:5\nmsgid \"Tab\\there\"\nmsgstr \"Tab\\tici\"\n");
  // Of the five entries "Open" is fuzzy and "Close" is empty, which leaves "Quit", "Save" and
  // "Tab"; the header entry is not counted.
  EXPECT_EQ(memory_->AddYours(po, "fr", "2026-12-20"), 3);
  const auto quit = second.Lookup("fr", {"", "Quit", ""});
  ASSERT_EQ(quit.size(), 1u);
  EXPECT_EQ(quit[0].origin.Text(), "yours: gimp-fr.po, 2026-12-20");
  EXPECT_EQ(second.Lookup("fr", {"verb", "Save", ""}).at(0).score, 100);
  // The PO text spells the tab as an escape; the memory must hold a real tab character in both
  // source and translation.
  EXPECT_EQ(second.Lookup("fr", {"", "Tab\there", ""}).at(0).forms[0], "Tab\tici");
  // Fuzzy and untranslated entries are not the translator's finished work.
  EXPECT_TRUE(second.Lookup("fr", {"", "Open", ""}, 1, 5, 100).empty());
  // The threshold of 100 narrows the check to identical sources, so a merely similar entry could
  // not make it fail.
  EXPECT_TRUE(second.Lookup("fr", {"", "Close", ""}, 1, 5, 100).empty());
  // A file msgfmt cannot compile adds nothing and says why.
  WriteBytes(po, "msgid \"broken\n");
  EXPECT_THROW(memory_->AddYours(po, "fr", "2026-12-20"), MemoryFormatError);
}

TEST_P(MemoryBackEnd, SeedsFromTheMachineAndRereadsOnlyChangedCatalogs) {
  const std::filesystem::path root = dir_.path() / "locale";
  for (const char* lang : {"fr", "fr_CA", "de"})
    std::filesystem::create_directories(root / lang / "LC_MESSAGES");
  const std::string coreutils = (root / "fr/LC_MESSAGES/coreutils.mo").string();
  CompileMo(PoHeader() + "msgid \"Quit\"\nmsgstr \"Quitter\"\n", coreutils);
  // Covers a second charset and big-endian order in one file; the byte 0xEA must come back as "ê"
  // in the lookup of "Window".
  CompileMo(PoHeader("ISO-8859-1") + "msgid \"Window\"\nmsgstr \"Fen\xeatre\"\n",
            (root / "fr/LC_MESSAGES/gedit.mo").string(), true);
  CompileMo(PoHeader() + "msgid \"Quit\"\nmsgstr \"Beenden\"\n",
            (root / "de/LC_MESSAGES/coreutils.mo").string());
  CompileMo(PoHeader() + "msgid \"Quit\"\nmsgstr \"Quitter (CA)\"\n",
            (root / "fr_CA/LC_MESSAGES/coreutils.mo").string());
  // Has the .mo suffix but no usable catalog: it must be counted as damaged without stopping the
  // good files beside it.
  WriteBytes((root / "fr/LC_MESSAGES/damaged.mo").string(), "\xde\x12\x04\x95 not really");
  WriteBytes((root / "fr/LC_MESSAGES/notes.txt").string(), "not a catalog");

  std::vector<std::pair<int, int>> progress;
  SeedReport report = memory_->Seed(root.string(), "fr",
                                    [&](int done, int all) { progress.emplace_back(done, all); });
  // The three files are coreutils, gedit and damaged; notes.txt and the other languages' folders
  // do not count. The damaged one still counts as read, and the two good ones give one pair each.
  EXPECT_EQ(report.files, 3);
  EXPECT_EQ(report.read, 3);
  EXPECT_EQ(report.damaged, 1);
  EXPECT_EQ(report.pairs, 2);
  EXPECT_EQ(progress.back(), std::make_pair(3, 3));
  EXPECT_EQ(Texts(memory_->Lookup("fr", {"", "Quit", ""})),
            (std::vector<std::string>{"100 Quitter [coreutils (system)]"}));
  EXPECT_EQ(memory_->Lookup("fr", {"", "Window", ""}).at(0).forms[0], "Fenêtre");
  EXPECT_TRUE(memory_->Lookup("de", {"", "Quit", ""}).empty());

  // Unchanged catalogs are not read again.
  report = memory_->Seed(root.string(), "fr");
  EXPECT_EQ(report.read, 0);
  // The damaged file is remembered too: while unchanged it is neither read nor reported again.
  EXPECT_EQ(report.damaged, 0);

  // A changed catalog replaces what it gave before.
  CompileMo(PoHeader() + "msgid \"Quit\"\nmsgstr \"Fermer\"\n\nmsgid \"Exit\"\nmsgstr \"Sortir\"\n",
            coreutils);
  struct stat info {};
  ASSERT_EQ(::stat(coreutils.c_str(), &info), 0);
  report = memory_->Seed(root.string(), "fr");
  EXPECT_EQ(report.read, 1);
  // Both pairs come from the rewritten coreutils catalog; the pair from the unchanged gedit
  // catalog is not counted again.
  EXPECT_EQ(report.pairs, 2);
  EXPECT_EQ(Texts(memory_->Lookup("fr", {"", "Quit", ""})),
            (std::vector<std::string>{"100 Fermer [coreutils (system)]"}));

  // A country's catalogs go under the country, found from it alone.
  report = memory_->Seed(root.string(), "fr_CA");
  // Only the one catalog under fr_CA is read. The "Fermer" found below comes from the earlier
  // seeding of fr.
  EXPECT_EQ(report.read, 1);
  EXPECT_EQ(Texts(memory_->Lookup("fr_CA", {"", "Quit", ""})),
            (std::vector<std::string>{"100 Quitter (CA) [coreutils (system)]",
                                      "100 Fermer [coreutils (system)]"}));
  // A missing locale root seeds nothing and fails nothing.
  EXPECT_EQ(memory_->Seed((dir_.path() / "none").string(), "fr").files, 0);
}

TEST_P(MemoryBackEnd, TextsSurviveAsTheyAre) {
  const std::vector<std::string> texts = {
      "Line\none",       "tab\there",       "quote \" and \\ slash",
      "emoji 😀 and ملف", "trailing space ", "%1$s %2$d"};
  std::vector<MemoryUnit> units;
  for (const std::string& text : texts) units.push_back(SystemUnit("fr", text, text + "!"));
  // An empty first form must keep its place before "b"; dropping it would turn a two-form
  // translation into a single one.
  units.push_back({"fr",
                   {"ctx\nline", "%d item", "%d items"},
                   {"", "b"},
                   {MemoryOrigin::Kind::kImported, "team.tmx", "/t/team.tmx", ""}});
  store().Upsert(units);
  for (const std::string& text : texts) {
    // A limit of 1 with a threshold of 100 accepts only an identical source, so a text altered on
    // the way in, such as by a trimmed trailing space, would not be found.
    const auto found = memory_->Lookup("fr", {"", text, ""}, 1, 1, 100);
    ASSERT_EQ(found.size(), 1u) << text;
    EXPECT_EQ(found[0].forms[0], text + "!");
  }
  std::vector<MemoryUnit> all;
  store().ForEach([&](const MemoryUnit& unit) { all.push_back(unit); });
  ASSERT_EQ(all.size(), texts.size() + 1);
  // ForEach promises no order here, so the plural unit is picked out by being the only one with a
  // msgid_plural.
  const auto plural = std::find_if(
      all.begin(), all.end(), [](const MemoryUnit& u) { return !u.source.msgid_plural.empty(); });
  ASSERT_NE(plural, all.end());
  EXPECT_EQ(plural->source.context, "ctx\nline");
  EXPECT_EQ(plural->forms, (std::vector<std::string>{"", "b"}));
  EXPECT_EQ(plural->origin.Text(), "imported: team.tmx");
  EXPECT_EQ(store().SourceCount(), static_cast<std::int64_t>(texts.size() + 1));
}

TEST_P(MemoryBackEnd, OneWriteKeepsTheLastTranslationOfEachOrigin) {
  // Two units in one write share language, source and origin "a". The later "Sortir" must win,
  // while "b" and the German unit keep their own.
  store().Upsert({SystemUnit("fr", "Quit", "Quitter", "a"), SystemUnit("fr", "Quit", "Sortir", "a"),
                  SystemUnit("fr", "Quit", "Fermer", "b"),
                  SystemUnit("de", "Quit", "Beenden", "a")});
  EXPECT_EQ(Texts(memory_->Lookup("fr", {"", "Quit", ""})),
            (std::vector<std::string>{"100 Sortir [a (system)]", "100 Fermer [b (system)]"}));
  // A source is counted once whatever its languages: "Quit" is one source with three translations,
  // fr from "a", fr from "b" and de from "a".
  EXPECT_EQ(store().SourceCount(), 1);
  EXPECT_EQ(store().TranslationCount(), 3);
  // A write of thousands of long sources, some of them already held.
  std::vector<MemoryUnit> many;
  for (int i = 0; i < 3000; ++i)
    many.push_back(SystemUnit("fr",
                              "Source number " + std::to_string(i) + " " + std::string(200, 'x'),
                              "Traduction " + std::to_string(i), "many"));
  // Adds a translation to a source that is already stored, amid thousands of new ones. The totals
  // become 1 + 3000 = 3001 sources and 3 + 3000 + 1 = 3004 translations.
  many.push_back(SystemUnit("fr", "Quit", "Quitter ici", "many"));
  store().Upsert(many);
  EXPECT_EQ(store().SourceCount(), 3001);
  EXPECT_EQ(store().TranslationCount(), 3004);
  EXPECT_EQ(
      Texts(memory_->Lookup("fr", {"", "Source number 2999 " + std::string(200, 'x'), ""}, 1, 1)),
      (std::vector<std::string>{"100 Traduction 2999 [many (system)]"}));
  // One "x" fewer than the stored text, so nothing matches exactly and the similarity search must
  // rank number 17 above thousands of near twins.
  EXPECT_EQ(memory_->Lookup("fr", {"", "Source number 17 " + std::string(199, 'x'), ""}, 1, 1)
                .at(0)
                .forms[0],
            "Traduction 17");
}

// The empty first argument gives no instance prefix, and the lambda names each run after its back
// end, as in "TextsSurviveAsTheyAre/sqlite".
INSTANTIATE_TEST_SUITE_P(, MemoryBackEnd, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
