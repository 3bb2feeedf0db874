#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How alike two source texts are, for ranking suggestions. Texts are UTF-8.
//
// The score is the mean of a character and a word similarity, as a whole
// percentage rounded down. The character similarity is 1 - d / n, d being the
// edit distance (insertions, deletions, substitutions of code points) and n
// the length of the longer text. The word similarity is the Dice coefficient
// of the two texts' words (runs of letters and digits, case folded, counted
// with repetition): twice the shared words over all words; it equals the
// character similarity when neither text has a word. Identical texts score
// 100, any other pair at most 99.

// The words of `text`, case folded, in order.
std::vector<std::string> SourceWords(std::string_view text);

// A text prepared once for many comparisons.
class ScoredText {
 public:
  explicit ScoredText(std::string_view text);
  const std::string& text() const { return text_; }
  const std::u32string& chars() const { return chars_; }
  // The words, sorted.
  const std::vector<std::string>& words() const { return words_; }

 private:
  std::string text_;
  std::u32string chars_;
  std::vector<std::string> words_;
};

// The score of two different texts from its parts: the edit distance
// `distance` of their characters, the length `longer` of the longer one,
// their `shared_words` and the words of both, `all_words`. 0..99. An index
// that bounds the score calls it with a lower bound of the distance or an
// upper bound of the shared words, and gets an upper bound of the score.
int ScoreFromParts(std::size_t distance, std::size_t longer, std::size_t shared_words,
                   std::size_t all_words);

// The edit distance of `a` and `b` when it is at most `limit`, else any value
// above `limit`; the cost falls with the limit.
std::size_t EditDistanceWithin(std::u32string_view a, std::u32string_view b, std::size_t limit);

// The edit distance from one text to many others, counted 64 characters at
// a time (Myers' bit-vector algorithm, in blocks for longer texts).
class EditDistanceFrom {
 public:
  explicit EditDistanceFrom(std::u32string_view pattern);
  // The edit distance of the pattern and `text`: code points, or bytes of
  // ASCII alone.
  // With `limit`, any value above it when the distance surely is.
  std::size_t To(std::u32string_view text, std::size_t limit = SIZE_MAX) const;
  std::size_t To(std::string_view ascii, std::size_t limit = SIZE_MAX) const;

 private:
  const std::uint64_t* Matches(char32_t c) const;
  template <typename Text>
  std::size_t Distance(const Text& text, std::size_t limit) const;

  std::size_t length_ = 0;
  std::size_t blocks_ = 0;
  std::vector<std::uint64_t> ascii_;  // per character below 128, the blocks of its matches
  std::vector<char32_t> others_;      // the other characters of the pattern, sorted
  std::vector<std::uint64_t> other_matches_;
  std::vector<std::uint64_t> none_;
};

// The score of `a` against `b`, 0..100.
int Similarity(const ScoredText& a, const ScoredText& b);

// Like Similarity, but may return any value below `floor` instead of the
// score when the score is surely below `floor`: cheaper for ranking.
int SimilarityAtLeast(const ScoredText& a, const ScoredText& b, int floor);
