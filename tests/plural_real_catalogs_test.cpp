// The plural entries of real catalogs, whatever reaches them first: a store in
// another entry, a copy or a move of the catalog, a second reading into it, an
// undo. Each is compared with polib's reading of the same file.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "3_catalog/catalog.h"
#include "3_catalog/pot_mod.h"
#include "4_session/editing_session.h"
#include "tests/test_support.h"

namespace {

std::string RealCatalog(const char* name) {
  return std::string(TRANSLATE_REAL_CATALOGS) + "/" + name;
}

// One line per plural entry but the obsolete ones, in file order: msgid,
// msgid_plural and each form by index, escapes as written, joined by "|".
const char kPolibPlurals[] =
    "import polib, sys\n"
    "for e in polib.pofile(sys.argv[1], wrapwidth=0):\n"
    "    if e.obsolete or not e.msgid_plural: continue\n"
    "    forms = [e.msgstr_plural[i] for i in sorted(e.msgstr_plural)]\n"
    "    print('|'.join(polib.escape(f) for f in [e.msgid, e.msgid_plural] + forms))\n";

std::vector<std::string> PolibPlurals(const std::string& path) {
  QProcess process;
  process.start(QStringLiteral(TRANSLATE_ORACLE_PYTHON), {"-c", kPolibPlurals, path.c_str()});
  process.waitForFinished(60000);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  std::istringstream out(process.readAllStandardOutput().toStdString());
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}

// The same of one entry as PluralForms gives it, its texts as gettext joins
// them.
std::string OurLine(const PluralEntry& entry) {
  std::string line = WithoutLineBreaks(entry.msgid) + "|" + WithoutLineBreaks(entry.msgid_plural);
  for (const std::string& form : entry.forms) line += "|" + WithoutLineBreaks(form);
  return line;
}

// The plural of the plural entries, found without looking at any.
std::vector<std::int32_t> PluralSlots(const Catalog& catalog) {
  std::vector<std::int32_t> plural;
  for (std::int32_t s = 0; s < catalog.EntryCount(); ++s)
    if (catalog.Plurals.IsPlural(s)) plural.push_back(s);
  return plural;
}

// Every plural entry of `catalog` against polib's lines, but `skip`.
void ExpectPolibPlurals(const Catalog& catalog, const std::vector<std::string>& polib,
                        const char* when, std::int32_t skip = -1) {
  const std::vector<std::int32_t> plural = PluralSlots(catalog);
  ASSERT_EQ(plural.size(), polib.size()) << when;
  for (std::size_t i = 0; i < plural.size(); ++i) {
    if (plural[i] == skip) continue;
    const PluralEntry* entry = catalog.Plurals.Entry(plural[i]);
    ASSERT_NE(entry, nullptr) << when;
    ASSERT_EQ(OurLine(*entry), polib[i]) << when << ", slot " << plural[i];
  }
}

struct RealPlurals {
  const char* file;
  int forms;  // the language's number of forms
};

class PluralRealCatalogsTest : public ::testing::TestWithParam<RealPlurals> {
 protected:
  void SetUp() override {
    path_ = RealCatalog(GetParam().file);
    polib_ = PolibPlurals(path_);
    ASSERT_GE(polib_.size(), 4u);
  }
  std::unique_ptr<Catalog> Load(const std::string& path) const {
    auto catalog = std::make_unique<Catalog>();
    PotMod::LoadPo(path, *catalog);
    return catalog;
  }
  std::string path_;
  std::vector<std::string> polib_;
};

TEST_P(PluralRealCatalogsTest, EntriesFirstLookedAtAfterAStoreElsewhereHoldWhatWasRead) {
  auto catalog = Load(path_);
  const std::vector<std::int32_t> plural = PluralSlots(*catalog);
  ASSERT_EQ(catalog->Plurals.FormCount(plural[1]), GetParam().forms);
  // A store in the second plural entry and in a plain one, before any other
  // entry is made.
  catalog->Plurals.Store(plural[1], 0, "stored");
  catalog->MsgStrs.at(plural[1] == 0 ? 1 : 0) = "plain";
  ExpectPolibPlurals(*catalog, polib_, "after a store elsewhere", plural[1]);
  EXPECT_EQ(catalog->Plurals.Form(plural[1], 0), "stored");
  // Read back, the stored form alone differs.
  Catalog again;
  PotMod::ReadPo(PotMod::ComposePo(*catalog), again);
  ExpectPolibPlurals(again, polib_, "read back", plural[1]);
  EXPECT_EQ(again.Plurals.Form(plural[1], 0), "stored");
  EXPECT_EQ(again.MsgStrs.at(plural[1] == 0 ? 1 : 0), "plain");
}

TEST_P(PluralRealCatalogsTest, WhetherAFormHoldsTextIsToldAsPolibReadsIt) {
  // Asked of entries not yet made, then of the same entries made.
  auto catalog = Load(path_);
  const std::vector<std::int32_t> plural = PluralSlots(*catalog);
  std::vector<std::vector<bool>> unmade;
  for (const std::int32_t s : plural) {
    unmade.emplace_back();
    for (int form = 0; form < catalog->Plurals.FormCount(s); ++form)
      unmade.back().push_back(catalog->Plurals.FormHoldsText(s, form));
  }
  ExpectPolibPlurals(*catalog, polib_, "made");
  for (std::size_t i = 0; i < plural.size(); ++i) {
    std::vector<bool> polib;
    std::istringstream fields(polib_[i]);
    int field = 0;
    for (std::string text; std::getline(fields, text, '|'); ++field)
      if (field >= 2) polib.push_back(!text.empty());
    polib.resize(unmade[i].size(), false);
    EXPECT_EQ(unmade[i], polib) << "slot " << plural[i];
    for (int form = 0; form < catalog->Plurals.FormCount(plural[i]); ++form)
      EXPECT_EQ(catalog->Plurals.FormHoldsText(plural[i], form),
                unmade[i][static_cast<std::size_t>(form)]);
  }
}

TEST_P(PluralRealCatalogsTest, CopiesAndMovesMakeTheirEntriesFromTheirOwnText) {
  // Copied and moved before any entry was made, each from a catalog that is
  // gone by the time its entries are looked at.
  std::unique_ptr<Catalog> copied;
  std::unique_ptr<Catalog> moved;
  Catalog assigned = *Load(RealCatalog("iso_639-3-fr.po"));
  Catalog move_assigned = *Load(RealCatalog("iso_639-3-fr.po"));
  {
    auto original = Load(path_);
    (void)original->Plurals.Entry(PluralSlots(*original)[0]);  // one made, the rest not
    copied = std::make_unique<Catalog>(*original);
    assigned = *original;
    auto second = Load(path_);
    moved = std::make_unique<Catalog>(std::move(*second));
    auto third = Load(path_);
    move_assigned = std::move(*third);
  }
  ExpectPolibPlurals(*copied, polib_, "a copy");
  ExpectPolibPlurals(*moved, polib_, "a moved catalog");
  ExpectPolibPlurals(assigned, polib_, "a catalog assigned over another");
  ExpectPolibPlurals(move_assigned, polib_, "a catalog moved over another");
  // Each saves as read.
  const std::string bytes = ReadBytes(path_);
  for (const Catalog* c : {copied.get(), moved.get(), &assigned, &move_assigned})
    EXPECT_EQ(PotMod::ComposePo(*c), bytes);
}

TEST_P(PluralRealCatalogsTest, ASecondReadingIntoTheSameCatalogGivesTheSecondFilesEntries) {
  // Each file's entries half looked at, then the other read into the same
  // catalog.
  const std::string other_path =
      RealCatalog(std::string(GetParam().file) == "gimp-ar.po" ? "postgres-ru.po" : "gimp-ar.po");
  Catalog catalog;
  PotMod::LoadPo(other_path, catalog);
  const std::vector<std::int32_t> other_plural = PluralSlots(catalog);
  for (std::size_t i = 0; i < other_plural.size(); i += 2)
    (void)catalog.Plurals.Entry(other_plural[i]);
  catalog.Plurals.Store(other_plural[1], 0, "stored");
  PotMod::LoadPo(path_, catalog);
  ExpectPolibPlurals(catalog, polib_, "after a second reading");
  EXPECT_EQ(PotMod::ComposePo(catalog), ReadBytes(path_));
}

TEST_P(PluralRealCatalogsTest, AnUndoneFormAndEntriesFirstShownAfterItSaveAsRead) {
  TempDir state;
  setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  TempDir dir;
  const std::string path = dir.File(GetParam().file);
  const std::string bytes = ReadBytes(path_);
  WriteBytes(path, bytes);
  {
    EditingSession session;
    session.Open(path);
    const std::vector<std::int32_t> plural = PluralSlots(session.catalog());
    session.ShowForm(plural[2], 1);
    ASSERT_EQ(session.Store(QStringLiteral("undone")).result, StoreResult::kStored);
    ASSERT_NE(session.Undo(), nullptr);
    ExpectPolibPlurals(session.catalog(), polib_, "after an undo");
    for (int form = 0; form < session.FormCount(plural[3]); ++form)
      EXPECT_EQ(session.ShowForm(plural[3], form).slot, plural[3]);
    session.Save();
    session.EndJournal();
  }
  EXPECT_EQ(ReadBytes(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Real, PluralRealCatalogsTest,
                         ::testing::Values(RealPlurals{"postgres-ru.po", 3},
                                           RealPlurals{"gimp-ar.po", 6}),
                         [](const auto& info) {
                           return std::string(info.param.file).substr(0, 4) == "gimp" ? "gimp"
                                                                                      : "postgres";
                         });

}  // namespace
