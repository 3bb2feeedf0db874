#include <gtest/gtest.h>

#include "4_memory/similarity.h"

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

}  // namespace
