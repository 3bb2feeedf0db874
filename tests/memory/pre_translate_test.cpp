// Pre-translate applied to a real catalog, without a memory: the plan is
// given, so that only what filling does to the session is seen.
#include "4_memory/pre_translate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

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
