#include <gtest/gtest.h>

#include "4_memory/similarity.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

int Score(const char* a, const char* b) { return Similarity(ScoredText(a), ScoredText(b)); }

TEST(Similarity, WordsAndCharactersTogether) {
  EXPECT_EQ(Score("Open file", "Open file"), 100);
  EXPECT_EQ(Score("", ""), 100);
  EXPECT_EQ(Score("Open file", "Open file."), 95);   // chars 9/10, words 1
  EXPECT_EQ(Score("Open file", "open File"), 88);    // chars 7/9, same words
  EXPECT_EQ(Score("Open file", "Close window"), 8);  // no shared word
  EXPECT_EQ(Score("abc", ""), 0);
  EXPECT_EQ(Score("%s", "%d"), 25);  // chars 1/2, the words "s" and "d" differ
  EXPECT_EQ(Score("--", "-+"), 50);  // no words: characters alone
  EXPECT_LT(Score("Open file", "Open a file"), 100);
  EXPECT_GT(Score("Open the file", "Open a file"), Score("Open the file", "Close a window"));
  EXPECT_EQ(Score("ملف جديد", "ملف جديد"), 100);
  EXPECT_EQ(Score("Open file", "Open fil"), Score("Open fil", "Open file"));
}

TEST(Similarity, NeverOneHundredForDifferentTexts) {
  std::string many;
  for (int i = 0; i < 300; ++i) many += "word ";
  EXPECT_EQ(Score(many.c_str(), (many + " ").c_str()), 99);
}

TEST(Similarity, BoundNeverHidesAScoreAboveTheFloor) {
  const std::vector<const char*> texts = {"Open file", "Open a file", "Save file as",
                                          "file",      "Open",        "%s: cannot open file",
                                          "",          "Open file."};
  for (const char* a : texts) {
    for (const char* b : texts) {
      const int score = Score(a, b);
      for (int floor : {0, 40, 75, 99, 100}) {
        const int bounded = SimilarityAtLeast(ScoredText(a), ScoredText(b), floor);
        if (score >= floor)
          EXPECT_EQ(bounded, score) << a << " / " << b << " / " << floor;
        else
          EXPECT_LT(bounded, floor) << a << " / " << b << " / " << floor;
      }
    }
  }
}

// The banded distance against the whole table, on random texts over a few
// letters (some outside ASCII) for every limit.
TEST(Similarity, DistanceWithinALimitIsTheDistanceOrAboveTheLimit) {
  auto full = [](const std::u32string& a, const std::u32string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
      for (std::size_t j = 1; j <= b.size(); ++j)
        d[i][j] = std::min(
            {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    return d[a.size()][b.size()];
  };
  std::mt19937 random(11);
  const std::u32string letters = U"abcé字";
  auto text = [&] {
    std::u32string t(random() % 12, U'a');
    for (char32_t& c : t) c = letters[random() % letters.size()];
    return t;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::u32string a = text(), b = text();
    const std::size_t want = full(a, b);
    ASSERT_EQ(EditDistanceFrom(a).To(b), want) << round;
    for (std::size_t limit = 0; limit <= 13; ++limit) {
      const std::size_t got = EditDistanceFrom(a).To(b, limit);
      if (want <= limit)
        ASSERT_EQ(got, want) << round << " " << limit;
      else
        ASSERT_GT(got, limit) << round << " " << limit;
    }
    for (std::size_t limit = 0; limit <= 13; ++limit) {
      const std::size_t got = EditDistanceWithin(a, b, limit);
      if (want <= limit)
        ASSERT_EQ(got, want) << round << " " << limit;
      else
        ASSERT_GT(got, limit) << round << " " << limit;
    }
  }
}

// The distance 64 characters at a time, across the blocks' edges.
TEST(Similarity, DistanceFromAPatternOfManyBlocks) {
  std::mt19937 random(13);
  const std::u32string letters = U"ab é字";
  auto text = [&](std::size_t most) {
    std::u32string t(random() % most, U'a');
    for (char32_t& c : t) c = letters[random() % letters.size()];
    return t;
  };
  for (int round = 0; round < 300; ++round) {
    const std::u32string a = text(300);
    std::u32string b = round % 2 ? text(300) : a;
    if (round % 2 == 0 && !b.empty()) b[random() % b.size()] = U'x';
    ASSERT_EQ(EditDistanceFrom(a).To(b), EditDistanceWithin(a, b, a.size() + b.size())) << round;
  }
}

}  // namespace
