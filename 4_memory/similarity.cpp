/*
 * Scores how alike two source texts are, from 0 to 100, as the mean of a character part (edit
 * distance) and a word part (shared words). A ScoredText holds a text's characters and sorted
 * words, so that one text can be compared with many without splitting it again. SimilarityAtLeast
 * turns the floor into a largest useful distance and lets EditDistanceWithin give up beyond it.
 * EditDistanceFrom is a second way to the distance, for one fixed pattern against many texts,
 * working on 64 pattern characters at a time.
 */
#include "4_memory/similarity.h"

#include <QString>
#include <algorithm>
#include <cctype>

namespace {

// Shared words of two sorted lists, counted with repetition.
std::size_t SharedWords(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Walks both lists in step, which is right only when both are sorted. A pair is used up by a
  // match: {file, open, open} and {file, open} share 2.
  std::size_t shared = 0;
  for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end();) {
    if (*i < *j) {
      ++i;
    } else if (*j < *i) {
      ++j;
    } else {
      ++shared, ++i, ++j;
    }
  }
  return shared;
}

// Each part counts for half. The cast truncates, so the tiny addition keeps a sum that rounding
// left just under a whole number from losing a point.
int Combined(double chars, double words) { return static_cast<int>((chars + words) * 50.0 + 1e-9); }

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

}  // namespace

// `all_words` is the word count of both texts together, hence the doubling of the shared ones.
// Distance 2 of 10 characters gives 0.8, 1 shared word of 4 gives 0.5, and the score is 65.
// Without words on either side the character part counts twice. The cap at 99 leaves 100 to
// identical texts.
int ScoreFromParts(std::size_t distance, std::size_t longer, std::size_t shared_words,
                   std::size_t all_words) {
  if (longer == 0) return 99;
  const double chars =
      1.0 - static_cast<double>(std::min(distance, longer)) / static_cast<double>(longer);
  const double words =
      all_words == 0 ? chars
                     : 2.0 * static_cast<double>(shared_words) / static_cast<double>(all_words);
  return std::min(99, Combined(chars, words));
}

// Gives the exact distance when it is at most `limit`, otherwise `limit` + 1. Common beginnings
// and ends are cut off first, as they never add to the distance.
std::size_t EditDistanceWithin(std::u32string_view a, std::u32string_view b, std::size_t limit) {
  if (a.size() > b.size()) std::swap(a, b);  // the shorter as the row
  while (!a.empty() && a.front() == b.front()) a.remove_prefix(1), b.remove_prefix(1);
  while (!a.empty() && a.back() == b.back()) a.remove_suffix(1), b.remove_suffix(1);
  const std::size_t n = a.size(), m = b.size();
  // Each missing character costs at least one edit. Passing this check also keeps the band's lower
  // edge within the row further down.
  if (m - n > limit) return limit + 1;
  if (n == 0) return m;
  // The distance cannot exceed the longer length, so this loses nothing and keeps the additions
  // below from overflowing on a huge limit.
  limit = std::min(limit, m);
  const std::size_t over = limit + 1;
  // Only cells within `limit` of the diagonal can end at most `limit` away.
  thread_local std::vector<std::size_t> row;
  row.resize(n + 1);
  for (std::size_t i = 0; i <= n; ++i) row[i] = std::min(i, over);
  for (std::size_t j = 1; j <= m; ++j) {
    const std::size_t low = j > limit ? j - limit : 1;
    const std::size_t high = std::min(n, j + limit);
    // Saved before the next line overwrites it: the first cell of the band needs the previous
    // row's value.
    std::size_t diagonal = row[low - 1];
    row[low - 1] = low == 1 ? std::min(j, over) : over;
    std::size_t least = row[low - 1];
    for (std::size_t i = low; i <= high; ++i) {
      const std::size_t up = row[i];
      const std::size_t cell =
          std::min({up + 1, row[i - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1), over});
      diagonal = up;
      row[i] = cell;
      least = std::min(least, cell);
    }
    if (high < n) row[high + 1] = over;
    // The smallest value of a row never falls from one row to the next, so no later cell can come
    // back within the limit.
    if (least > limit) return over;
  }
  return std::min(row[n], over);
}

// Builds, for each character, a bit mask of its positions in the pattern: position 70 is bit 6 of
// block 1. ASCII masks are found by direct index, other characters by binary search in `others_`,
// which must therefore be sorted and free of duplicates before the masks are filled.
EditDistanceFrom::EditDistanceFrom(std::u32string_view pattern)
    : length_(pattern.size()), blocks_((pattern.size() + 63) / 64) {
  ascii_.assign(128 * blocks_, 0);
  none_.assign(blocks_, 0);
  for (const char32_t c : pattern)
    if (c >= 128) others_.push_back(c);
  std::sort(others_.begin(), others_.end());
  others_.erase(std::unique(others_.begin(), others_.end()), others_.end());
  other_matches_.assign(others_.size() * blocks_, 0);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char32_t c = pattern[i];
    std::uint64_t* matches =
        c < 128 ? &ascii_[c * blocks_]
                : &other_matches_[static_cast<std::size_t>(
                                      std::lower_bound(others_.begin(), others_.end(), c) -
                                      others_.begin()) *
                                  blocks_];
    matches[i / 64] |= std::uint64_t{1} << (i % 64);
  }
}

// Points to `blocks_` words; a character absent from the pattern gets the all-zero mask.
const std::uint64_t* EditDistanceFrom::Matches(char32_t c) const {
  if (c < 128) return &ascii_[c * blocks_];
  const auto at = std::lower_bound(others_.begin(), others_.end(), c);
  if (at == others_.end() || *at != c) return none_.data();
  return &other_matches_[static_cast<std::size_t>(at - others_.begin()) * blocks_];
}

std::size_t EditDistanceFrom::To(std::u32string_view text, std::size_t limit) const {
  return Distance(text, limit);
}
// Takes each byte as one character, so it fits ASCII text only.
std::size_t EditDistanceFrom::To(std::string_view ascii, std::size_t limit) const {
  return Distance(ascii, limit);
}

template <typename Text>
std::size_t EditDistanceFrom::Distance(const Text& text, std::size_t limit) const {
  if (length_ == 0) return text.size();
  // Per block, the vertical differences +1 and -1 of the column, as bits.
  thread_local std::vector<std::uint64_t> plus, minus;
  plus.assign(blocks_, ~std::uint64_t{0});
  minus.assign(blocks_, 0);
  // The pattern's last row within the last block: bit 5 for 70 characters. Bits above it hold no
  // rows and cannot disturb lower ones, since sums and shifts carry upwards only.
  const std::uint64_t last_bit = std::uint64_t{1} << ((length_ - 1) % 64);
  const std::uint64_t high_bit = std::uint64_t{1} << 63;
  std::size_t distance = length_;
  std::size_t left = text.size();  // each character left lowers the distance by one at most
  for (const auto c : text) {
    const std::uint64_t* matches = Matches(static_cast<char32_t>(c));
    int carry = 1;  // the first row grows by one per character
    for (std::size_t b = 0; b < blocks_; ++b) {
      std::uint64_t eq = matches[b];
      const std::uint64_t pv = plus[b], mv = minus[b];
      // Taken before the incoming carry is merged into `eq`, as the vertical differences need the
      // unmerged matches.
      const std::uint64_t xv = eq | mv;
      if (carry < 0) eq |= 1;
      // The addition carries a match down through a run of +1 differences, handling many rows at
      // once.
      const std::uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
      std::uint64_t ph = mv | ~(xh | pv);
      std::uint64_t mh = pv & xh;
      const std::uint64_t top = b + 1 == blocks_ ? last_bit : high_bit;
      // The change in this block's bottom row, passed to the next block as its carry; from the
      // last block it is the change in the distance itself.
      const int out = (ph & top) ? 1 : (mh & top) ? -1 : 0;
      ph <<= 1;
      mh <<= 1;
      if (carry < 0) mh |= 1;
      if (carry > 0) ph |= 1;
      plus[b] = mh | ~(xv | ph);
      minus[b] = ph & xv;
      carry = out;
    }
    distance = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(distance) + carry);
    // What is returned here is a lower bound already above `limit`, not the exact distance. The
    // first test keeps the unsigned subtraction from wrapping.
    if (--left < distance && distance - left > limit) return distance - left;
  }
  return distance;
}

// Gives lower-cased runs of letters and digits in text order, repeats included: "Save File-2"
// becomes save, file, 2.
std::vector<std::string> SourceWords(std::string_view text) {
  std::vector<std::string> words;
  if (IsAscii(text)) {  // the same words without Unicode's tables, for speed
    std::string word;
    for (const char c : text) {
      if (std::isalnum(static_cast<unsigned char>(c))) {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else if (!word.empty()) {
        words.push_back(std::move(word));
        word.clear();
      }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
  }
  const QString folded =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded();
  QString word;
  for (const QChar c : folded) {
    if (c.isLetterOrNumber()) {
      word += c;
    } else if (!word.isEmpty()) {
      words.push_back(word.toStdString());
      word.clear();
    }
  }
  if (!word.isEmpty()) words.push_back(word.toStdString());
  return words;
}

ScoredText::ScoredText(std::string_view text)
    : text_(text),
      chars_(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU32String()),
      words_(SourceWords(text)) {
  // SharedWords relies on this order.
  std::sort(words_.begin(), words_.end());
}

// Returns -1 when the score would be below `floor`. Identical texts give 100 whatever the floor.
int SimilarityAtLeast(const ScoredText& a, const ScoredText& b, int floor) {
  if (a.text() == b.text()) return 100;
  const std::size_t longer = std::max(a.chars().size(), b.chars().size());
  const std::size_t shorter = std::min(a.chars().size(), b.chars().size());
  const std::size_t all_words = a.words().size() + b.words().size();
  const std::size_t shared = SharedWords(a.words(), b.words());
  // The edit distance is at least the difference in length: a bound that
  // spares the distance itself for most pairs.
  if (ScoreFromParts(longer - shorter, longer, shared, all_words) < floor) return -1;
  // The largest distance that still reaches the floor bounds the work.
  std::size_t limit = longer - shorter;  // the score falls as the distance grows
  // Binary search: `limit` reaches the floor, `over` does not or is past the longest distance.
  // With lengths 10 and 9, all words shared and floor 75, `limit` goes 1, 3, 4, 5 and stops as
  // `over` is 6.
  for (std::size_t over = longer + 1; over - limit > 1;) {
    const std::size_t middle = limit + (over - limit) / 2;
    (ScoreFromParts(middle, longer, shared, all_words) >= floor ? limit : over) = middle;
  }
  const std::size_t distance = EditDistanceWithin(a.chars(), b.chars(), limit);
  if (distance > limit) return -1;
  return ScoreFromParts(distance, longer, shared, all_words);
}

// No score is below 0, so this never gives -1.
int Similarity(const ScoredText& a, const ScoredText& b) { return SimilarityAtLeast(a, b, 0); }
