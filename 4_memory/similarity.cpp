#include "4_memory/similarity.h"

#include <QString>
#include <algorithm>

namespace {

std::size_t EditDistance(const std::u32string& a, const std::u32string& b) {
  const std::u32string& s = a.size() < b.size() ? a : b;  // the shorter, as the row
  const std::u32string& t = a.size() < b.size() ? b : a;
  std::vector<std::size_t> row(s.size() + 1);
  for (std::size_t i = 0; i <= s.size(); ++i) row[i] = i;
  for (std::size_t j = 1; j <= t.size(); ++j) {
    std::size_t diagonal = row[0];
    row[0] = j;
    for (std::size_t i = 1; i <= s.size(); ++i) {
      const std::size_t up = row[i];
      row[i] = std::min({row[i] + 1, row[i - 1] + 1, diagonal + (s[i - 1] == t[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[s.size()];
}

// Shared words of two sorted lists, counted with repetition.
std::size_t SharedWords(const std::vector<std::string>& a, const std::vector<std::string>& b) {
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

int Combined(double chars, double words) { return static_cast<int>((chars + words) * 50.0 + 1e-9); }

}  // namespace

std::vector<std::string> SourceWords(std::string_view text) {
  const QString folded =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded();
  std::vector<std::string> words;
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
  std::sort(words_.begin(), words_.end());
}

int SimilarityAtLeast(const ScoredText& a, const ScoredText& b, int floor) {
  if (a.text() == b.text()) return 100;
  const std::size_t longer = std::max(a.chars().size(), b.chars().size());
  const std::size_t shorter = std::min(a.chars().size(), b.chars().size());
  const std::size_t all_words = a.words().size() + b.words().size();
  const double words = all_words == 0
                           ? -1.0
                           : 2.0 * static_cast<double>(SharedWords(a.words(), b.words())) /
                                 static_cast<double>(all_words);
  // The edit distance is at least the difference in length: a bound that
  // spares the distance itself for most pairs.
  const double chars_bound = static_cast<double>(shorter) / static_cast<double>(longer);
  if (Combined(chars_bound, words < 0 ? chars_bound : words) < floor) return -1;
  const double chars =
      1.0 - static_cast<double>(EditDistance(a.chars(), b.chars())) / static_cast<double>(longer);
  return std::min(99, Combined(chars, words < 0 ? chars : words));
}

int Similarity(const ScoredText& a, const ScoredText& b) { return SimilarityAtLeast(a, b, 0); }
