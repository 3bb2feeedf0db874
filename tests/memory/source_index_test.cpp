#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "4_memory/mo_reader.h"
#include "4_memory/similarity.h"
#include "4_memory/source_index.h"
#include "tests/test_support.h"

namespace {

const std::string kCatalogs = TRANSLATE_SHARED_CATALOGS;

// The msgids of a real catalog, as msgfmt compiles it.
std::vector<std::string> Msgids(const std::string& name) {
  QProcess msgfmt;
  msgfmt.start("msgfmt", {"--output-file=-", QString::fromStdString(kCatalogs + "/" + name)});
  EXPECT_TRUE(msgfmt.waitForFinished(60000));
  const QByteArray mo = msgfmt.readAllStandardOutput();
  std::vector<std::string> msgids;
  for (const auto& m : ReadMo(std::string_view(mo.constData(), mo.size()), name).messages)
    if (!m.source.msgid.empty()) msgids.push_back(m.source.msgid);
  return msgids;
}

// Scores as Similarity gives them, best first, of every text but `except`:
// exact from 40 up, and the best whatever it is.
std::vector<int> BruteForce(const std::vector<ScoredText>& texts, std::size_t except) {
  std::vector<int> scores;
  int best = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i == except) continue;
    scores.push_back(SimilarityAtLeast(texts[except], texts[i], std::min(best + 1, 40)));
    best = std::max(best, scores.back());
  }
  std::sort(scores.rbegin(), scores.rend());
  return scores;
}

// Real sources in several scripts, each asked of all the others: the best
// is the brute force's best, and every score from 40 up that fits is given.
TEST(SourceIndex, FindsWhatAScanOfEverySourceFinds) {
  std::vector<std::string> texts;
  for (const char* name : {"gcc-fr.po", "gimp-ar.po", "postgres-ru.po"}) {
    std::vector<std::string> some = Msgids(name);
    std::mt19937 random(7);
    std::shuffle(some.begin(), some.end(), random);
    some.resize(std::min<std::size_t>(some.size(), 1500));
    texts.insert(texts.end(), some.begin(), some.end());
  }
  // Sources sharing no word with a near twin, and texts without words.
  for (const char* extra : {"Colour", "Colors:", "...", "…", "--", "%s", "%s: %s", ""})
    texts.push_back(extra);
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  SourceIndex index;
  SourceIndex::Scratch scratch;
  std::vector<ScoredText> scored;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    index.Add(static_cast<std::int64_t>(i + 1), texts[i]);
    scored.emplace_back(texts[i]);
  }

  std::vector<std::size_t> asked;
  for (std::size_t i = 0; i < texts.size(); i += 37) asked.push_back(i);
  for (std::size_t i = texts.size() - 8; i < texts.size(); ++i) asked.push_back(i);
  for (const std::size_t i : asked) {
    const std::vector<int> want = BruteForce(scored, i);
    const auto held_out = static_cast<std::int64_t>(i + 1);
    const auto hits = index.Best(
        texts[i], 5, 40, 0, [&](std::int64_t id) { return id != held_out; }, scratch);
    EXPECT_EQ(hits.empty() ? 0 : hits[0].score, std::max(want[0], 0)) << texts[i];
    for (std::size_t k = 0; k < hits.size(); ++k) {
      EXPECT_EQ(hits[k].score,
                Similarity(scored[i], scored[static_cast<std::size_t>(hits[k].id - 1)]));
      if (want[k] >= 40) {
        EXPECT_EQ(hits[k].score, want[k]) << texts[i] << " at " << k;
      }
    }
    EXPECT_LE(hits.size(), 5u);
  }
}

TEST(SourceIndex, AcceptsOnlyWhatItIsToldToAndKeepsUpWithAdditions) {
  SourceIndex index;
  SourceIndex::Scratch scratch;
  index.Add(1, "Open file");
  index.Add(2, "Open files");
  EXPECT_EQ(index.LastId(), 2);
  const auto none_of_two = index.Best(
      "Open file", 5, 40, 0, [](std::int64_t id) { return id != 2; }, scratch);
  ASSERT_EQ(none_of_two.size(), 1u);
  EXPECT_EQ(none_of_two[0].id, 1);
  EXPECT_EQ(none_of_two[0].score, 100);
  index.Add(3, "Open the file");
  const auto all = index.Best(
      "Open the files", 5, 40, 0, [](std::int64_t) { return true; }, scratch);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].id, 3);
  index.Clear();
  EXPECT_EQ(index.LastId(), 0);
  EXPECT_TRUE(index
                  .Best(
                      "Open file", 5, 40, 0, [](std::int64_t) { return true; }, scratch)
                  .empty());
}

}  // namespace
