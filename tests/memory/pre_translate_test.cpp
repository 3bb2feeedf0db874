// Pre-translate on a real catalog: its plan from a memory of the catalog's
// own translations, and filling from a given plan, so that only what filling
// does to the session is seen.
#include "4_memory/pre_translate.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "4_memory/mo_reader.h"
#include "4_memory/sqlite_store.h"
#include "tests/memory/memory_fixtures.h"
#include "tests/test_support.h"

namespace {

// A local store that tells, when it closes, which index of sources it looked
// up in; with `share` false it shares none, as each thread's store once did.
class WatchedStore : public SqliteStore {
 public:
  WatchedStore(const std::string& path, bool share, std::mutex* lock,
               std::vector<std::shared_ptr<const SourceIndex>>* used)
      : SqliteStore(path, false), share_(share), lock_(lock), used_(used) {}
  ~WatchedStore() override {
    const std::lock_guard<std::mutex> hold(*lock_);
    used_->push_back(IndexOfSources());
  }
  bool ShareIndexOf(MemoryStore& other) override {
    return share_ && SqliteStore::ShareIndexOf(other);
  }

 private:
  bool share_;
  std::mutex* lock_;
  std::vector<std::shared_ptr<const SourceIndex>>* used_;
};

// The threads' stores share one index of sources (read once, not once per
// thread), and the plan is the one a single thread makes, and the one
// threads each with an index of their own made.
TEST(PlanPreTranslation, ThreadsShareOneIndexAndMakeTheOnePlan) {
  const std::string catalog = std::string(TRANSLATE_SHARED_CATALOGS) + "/gimp-ar.po";
  TempDir dir;
  const std::string database = dir.File("memory.sqlite");
  {
    QProcess msgfmt;
    msgfmt.start("msgfmt", {"--output-file=-", QString::fromStdString(catalog)});
    ASSERT_TRUE(msgfmt.waitForFinished(60000));
    const QByteArray mo = msgfmt.readAllStandardOutput();
    std::vector<MemoryUnit> units;
    for (const auto& m : ReadMo(std::string_view(mo.constData(), mo.size()), catalog).messages) {
      if (m.source.msgid.empty()) continue;
      MemoryUnit unit = SystemUnit("ar", m.source.msgid, m.forms.front(), "gimp");
      unit.source = m.source;
      unit.forms = m.forms;
      units.push_back(unit);
    }
    ASSERT_GT(units.size(), 1000u);
    SqliteStore(database, false).Upsert(units);
  }
  EditingSession session;
  session.Open(catalog);

  std::mutex lock;
  std::vector<std::shared_ptr<const SourceIndex>> used;
  auto plan = [&](int threads, bool share) {
    used.clear();
    return PlanPreTranslation(
        session, "ar", 60,
        [&] { return std::make_unique<WatchedStore>(database, share, &lock, &used); }, threads);
  };
  const std::vector<PreTranslation> alone = plan(1, true);
  const std::vector<PreTranslation> apart = plan(4, false);
  ASSERT_GE(used.size(), 2u);
  EXPECT_NE(used[0].get(), used[1].get());
  const std::vector<PreTranslation> shared = plan(4, true);
  ASSERT_GE(used.size(), 2u);
  for (const auto& index : used) {
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index.get(), used.front().get());
    EXPECT_GT(index->size(), 1000u);
  }

  ASSERT_GT(alone.size(), 20u);
  for (const std::vector<PreTranslation>* other : {&apart, &shared}) {
    ASSERT_EQ(other->size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
      const PreTranslation& want = alone[i];
      const PreTranslation& got = (*other)[i];
      EXPECT_EQ(got.slot, want.slot);
      EXPECT_EQ(got.suggestion.score, want.suggestion.score) << want.slot;
      EXPECT_EQ(got.suggestion.forms, want.suggestion.forms) << want.slot;
      EXPECT_EQ(got.suggestion.source, want.suggestion.source) << want.slot;
    }
  }
  for (const PreTranslation& entry : alone) {
    EXPECT_GE(entry.suggestion.score, 60);
    EXPECT_EQ(session.work().States().At(entry.slot), EntryState::kUntranslated);
  }
}

TEST(ApplyPreTranslation, FillsMarksFuzzyAndIsUndoneAtOnce) {
  TempDir dir;
  const std::string path = dir.File("gimp-ar.po");
  WriteBytes(path, ReadBytes(std::string(TRANSLATE_SHARED_CATALOGS) + "/gimp-ar.po"));
  EditingSession session;
  session.Open(path);
  const StateCounts as_read = session.work().Counts();
  std::vector<PreTranslation> plan;
  for (int slot = 0; slot < session.EntryCount() && plan.size() < 3; ++slot)
    if (session.work().States().At(slot) == EntryState::kUntranslated)
      plan.push_back({slot, Suggestion{100, {"ترجمة"}, {}, {}, "ar"}});
  ASSERT_EQ(plan.size(), 3u);

  EXPECT_EQ(ApplyPreTranslation(session, plan), 3);
  for (const PreTranslation& entry : plan)
    EXPECT_EQ(session.work().States().At(entry.slot), EntryState::kFuzzy) << entry.slot;
  EXPECT_EQ(session.work().Counts().fuzzy, as_read.fuzzy + 3);
  EXPECT_FALSE(session.ShownSlot());

  // One Undo takes back every entry with its flag; the file is as read.
  ASSERT_NE(session.Undo(), nullptr);
  EXPECT_FALSE(session.CanUndo());
  EXPECT_FALSE(session.HasUnsavedTranslations());
  EXPECT_EQ(session.work().Counts().fuzzy, as_read.fuzzy);
  EXPECT_EQ(session.work().Counts().untranslated, as_read.untranslated);
  session.Save();
  EXPECT_EQ(ReadBytes(path), ReadBytes(std::string(TRANSLATE_SHARED_CATALOGS) + "/gimp-ar.po"));
}

}  // namespace
