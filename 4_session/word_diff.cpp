#include "4_session/word_diff.h"

#include <QHash>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// A word: letters, digits, marks and the halves of characters beyond the
// basic plane, so that no character is ever cut in two.
bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c == u'_';
}

// The words, white-space runs and single marks of `text`, in order.
std::vector<QStringView> Tokens(QStringView text) {
  std::vector<QStringView> tokens;
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype start = i;
    if (IsWordChar(text[i])) {
      while (i < text.size() && IsWordChar(text[i])) ++i;
    } else if (text[i].isSpace()) {
      while (i < text.size() && text[i].isSpace()) ++i;
    } else {
      ++i;
    }
    tokens.push_back(text.sliced(start, i - start));
  }
  return tokens;
}

using Ids = std::vector<std::int32_t>;

// Myers' diff over token numbers: marks which tokens of a and b a shortest
// edit script drops and inserts. Linear space: each step finds where the
// paths from both ends meet and divides the problem there.
class Myers {
 public:
  Myers(const Ids& a, const Ids& b) : removed(a.size()), added(b.size()), a_(a), b_(b) {}

  // Marks the edits and returns true, or returns false as soon as the script
  // is known to be longer than `limit` edits, or its search would cost more
  // than a small multiple of the tokens.
  bool Run(std::int64_t limit) {
    const std::int64_t n = static_cast<std::int64_t>(a_.size());
    const std::int64_t m = static_cast<std::int64_t>(b_.size());
    budget_ = std::max<std::int64_t>(kLeastBudget, kBudgetPerToken * (n + m));
    if (n + m <= kAnchorAbove) return Diff(0, n, 0, m, limit);
    // Long texts: tokens found once in each text, in the same order, divide
    // the work into the stretches between them, as patience diff does.
    std::int64_t a0 = 0, b0 = 0;
    for (const auto& [i, j] : Anchors()) {
      if (!Diff(a0, i, b0, j, -1)) return false;
      a0 = i + 1;
      b0 = j + 1;
    }
    if (!Diff(a0, n, b0, m, -1)) return false;
    const auto edits = std::count(removed.begin(), removed.end(), true) +
                       std::count(added.begin(), added.end(), true);
    return edits <= limit;
  }

  std::vector<bool> removed, added;

 private:
  // Diffs a[a0, a1) against b[b0, b1); with a `limit` >= 0 gives up when the
  // script of this part is longer.
  bool Diff(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1,
            std::int64_t limit) {
    while (a0 < a1 && b0 < b1 && a_[a0] == b_[b0]) ++a0, ++b0;
    while (a0 < a1 && b0 < b1 && a_[a1 - 1] == b_[b1 - 1]) --a1, --b1;
    if (a0 == a1 || b0 == b1) {
      if (limit >= 0 && (a1 - a0) + (b1 - b0) > limit) return false;
      for (std::int64_t i = a0; i < a1; ++i) removed[i] = true;
      for (std::int64_t j = b0; j < b1; ++j) added[j] = true;
      return true;
    }
    std::int64_t x = 0, y = 0;
    switch (Split(a0, a1, b0, b1, limit, &x, &y)) {
      case Meeting::kTooLong:
        return false;
      case Meeting::kNone:
        if (limit >= 0 && (a1 - a0) + (b1 - b0) > limit) return false;
        for (std::int64_t i = a0; i < a1; ++i) removed[i] = true;
        for (std::int64_t j = b0; j < b1; ++j) added[j] = true;
        return true;
      case Meeting::kFound:
        break;
    }
    // The limit held for the whole; its halves need none of their own.
    return Diff(a0, a0 + x, b0, b0 + y, -1) && Diff(a0 + x, a1, b0 + y, b1, -1);
  }

  enum class Meeting { kFound, kNone, kTooLong };

  // Walks from both corners of a[a0, a1) x b[b0, b1) at once until the
  // paths meet, and gives the meeting point (x, y) relative to (a0, b0).
  Meeting Split(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1,
                std::int64_t limit, std::int64_t* split_x, std::int64_t* split_y) {
    const std::int64_t n = a1 - a0, m = b1 - b0;
    const std::int64_t max_d = (n + m + 1) / 2;
    const std::int64_t offset = max_d, length = 2 * max_d + 2;
    budget_ -= length;
    forward_.assign(static_cast<std::size_t>(length), -1);
    backward_.assign(static_cast<std::size_t>(length), -1);
    forward_[offset + 1] = 0;
    backward_[offset + 1] = 0;
    const std::int64_t delta = n - m;
    // With an odd difference in length the forward path meets the backward
    // one; otherwise the other way round.
    const bool front = (delta % 2) != 0;
    std::int64_t k1start = 0, k1end = 0, k2start = 0, k2end = 0;
    for (std::int64_t d = 0; d < max_d; ++d) {
      // Meeting at this d means a script of 2d - 1 or 2d edits.
      if ((limit >= 0 && 2 * d - 1 > limit) || budget_ < 0) return Meeting::kTooLong;
      for (std::int64_t k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
        const std::int64_t k1_offset = offset + k1;
        std::int64_t x1 =
            (k1 == -d || (k1 != d && forward_[k1_offset - 1] < forward_[k1_offset + 1]))
                ? forward_[k1_offset + 1]
                : forward_[k1_offset - 1] + 1;
        std::int64_t y1 = x1 - k1;
        const std::int64_t from1 = x1;
        while (x1 < n && y1 < m && a_[a0 + x1] == b_[b0 + y1]) ++x1, ++y1;
        budget_ -= 1 + (x1 - from1);
        forward_[k1_offset] = x1;
        if (x1 > n) {
          k1end += 2;
        } else if (y1 > m) {
          k1start += 2;
        } else if (front) {
          const std::int64_t k2_offset = offset + delta - k1;
          if (k2_offset >= 0 && k2_offset < length && backward_[k2_offset] != -1 &&
              x1 >= n - backward_[k2_offset]) {
            *split_x = x1;
            *split_y = y1;
            return Meeting::kFound;
          }
        }
      }
      for (std::int64_t k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
        const std::int64_t k2_offset = offset + k2;
        std::int64_t x2 =
            (k2 == -d || (k2 != d && backward_[k2_offset - 1] < backward_[k2_offset + 1]))
                ? backward_[k2_offset + 1]
                : backward_[k2_offset - 1] + 1;
        std::int64_t y2 = x2 - k2;
        const std::int64_t from2 = x2;
        while (x2 < n && y2 < m && a_[a1 - 1 - x2] == b_[b1 - 1 - y2]) ++x2, ++y2;
        budget_ -= 1 + (x2 - from2);
        backward_[k2_offset] = x2;
        if (x2 > n) {
          k2end += 2;
        } else if (y2 > m) {
          k2start += 2;
        } else if (!front) {
          const std::int64_t k1_offset = offset + delta - k2;
          if (k1_offset >= 0 && k1_offset < length && forward_[k1_offset] != -1) {
            const std::int64_t x1 = forward_[k1_offset];
            if (x1 >= n - x2) {
              *split_x = x1;
              *split_y = offset + x1 - k1_offset;
              return Meeting::kFound;
            }
          }
        }
      }
    }
    return Meeting::kNone;
  }

  // The tokens that occur exactly once in each text, as pairs of places, the
  // longest run of them that stands in the same order in both.
  std::vector<std::pair<std::int64_t, std::int64_t>> Anchors() const {
    std::int32_t kinds = 0;
    for (std::int32_t id : a_) kinds = std::max(kinds, id + 1);
    for (std::int32_t id : b_) kinds = std::max(kinds, id + 1);
    std::vector<std::int64_t> in_a(static_cast<std::size_t>(kinds), -1),
        in_b(static_cast<std::size_t>(kinds), -1);
    std::vector<std::int32_t> count_a(static_cast<std::size_t>(kinds)),
        count_b(static_cast<std::size_t>(kinds));
    for (std::size_t i = 0; i < a_.size(); ++i) ++count_a[a_[i]], in_a[a_[i]] = std::int64_t(i);
    for (std::size_t j = 0; j < b_.size(); ++j) ++count_b[b_[j]], in_b[b_[j]] = std::int64_t(j);
    std::vector<std::pair<std::int64_t, std::int64_t>> unique;
    for (std::size_t i = 0; i < a_.size(); ++i)
      if (count_a[a_[i]] == 1 && count_b[a_[i]] == 1) unique.emplace_back(i, in_b[a_[i]]);
    // Longest increasing run of the places in b, by patience sorting.
    std::vector<std::size_t> piles, before(unique.size());
    for (std::size_t k = 0; k < unique.size(); ++k) {
      const auto pile = std::lower_bound(
          piles.begin(), piles.end(), unique[k].second,
          [&unique](std::size_t top, std::int64_t j) { return unique[top].second < j; });
      before[k] = pile == piles.begin() ? k : *(pile - 1);
      if (pile == piles.end())
        piles.push_back(k);
      else
        *pile = k;
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> run;
    if (piles.empty()) return run;
    for (std::size_t k = piles.back();; k = before[k]) {
      run.push_back(unique[k]);
      if (before[k] == k) break;
    }
    std::reverse(run.begin(), run.end());
    return run;
  }

  // The search stops past this many steps, linear in the tokens, so that no
  // text costs more than its length allows; the texts then come whole.
  static constexpr std::int64_t kLeastBudget = 100'000;
  static constexpr std::int64_t kBudgetPerToken = 100;
  // Texts of more tokens are divided at their unique tokens first.
  static constexpr std::int64_t kAnchorAbove = 4000;

  const Ids& a_;
  const Ids& b_;
  std::vector<std::int64_t> forward_, backward_;
  std::int64_t budget_ = 0;
};

void Append(std::vector<DiffPiece>& pieces, DiffKind kind, QStringView text) {
  if (text.isEmpty()) return;
  if (!pieces.empty() && pieces.back().kind == kind)
    pieces.back().text += text;
  else
    pieces.push_back({kind, text.toString()});
}

std::vector<DiffPiece> Whole(QStringView before, QStringView after) {
  std::vector<DiffPiece> pieces;
  Append(pieces, DiffKind::kRemoved, before);
  Append(pieces, DiffKind::kAdded, after);
  return pieces;
}

}  // namespace

std::vector<DiffPiece> WordDiff(QStringView before, QStringView after) {
  const std::vector<QStringView> old_tokens = Tokens(before);
  const std::vector<QStringView> new_tokens = Tokens(after);
  QHash<QStringView, std::int32_t> numbers;
  auto number = [&numbers](const std::vector<QStringView>& tokens) {
    Ids ids;
    ids.reserve(tokens.size());
    for (QStringView token : tokens) {
      auto known = numbers.constFind(token);
      if (known == numbers.constEnd())
        known = numbers.insert(token, static_cast<std::int32_t>(numbers.size()));
      ids.push_back(*known);
    }
    return ids;
  };
  const Ids a = number(old_tokens);
  const Ids b = number(new_tokens);

  // A word that one text holds more often than the other is an edit
  // whatever the script: too many of them, and the texts come whole at once.
  {
    std::vector<std::int32_t> balance(static_cast<std::size_t>(numbers.size()));
    std::size_t words = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!old_tokens[i].front().isSpace()) ++balance[a[i]], ++words;
    for (std::size_t j = 0; j < b.size(); ++j)
      if (!new_tokens[j].front().isSpace()) --balance[b[j]], ++words;
    std::size_t surely_changed = 0;
    for (std::int32_t left : balance) surely_changed += static_cast<std::size_t>(std::abs(left));
    if (surely_changed * 2 > words) return Whole(before, after);
  }

  Myers myers(a, b);
  // More than half of the tokens of the two texts changed: nothing to read
  // between the changes, and not worth the quadratic cost.
  if (!myers.Run(static_cast<std::int64_t>(a.size() + b.size()) / 2)) return Whole(before, after);
  // White space in common says nothing: the same holds for the words alone.
  std::size_t words = 0, changed = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!old_tokens[i].front().isSpace()) ++words, changed += myers.removed[i];
  for (std::size_t j = 0; j < b.size(); ++j)
    if (!new_tokens[j].front().isSpace()) ++words, changed += myers.added[j];
  if (changed * 2 > words) return Whole(before, after);

  // Removals before additions between two common pieces.
  std::vector<DiffPiece> pieces;
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    const std::size_t from_i = i, from_j = j;
    while (i < a.size() && myers.removed[i]) Append(pieces, DiffKind::kRemoved, old_tokens[i++]);
    while (j < b.size() && myers.added[j]) Append(pieces, DiffKind::kAdded, new_tokens[j++]);
    if (i < a.size() && j < b.size() && !myers.removed[i] && !myers.added[j]) {
      Append(pieces, DiffKind::kSame, new_tokens[j]);
      ++i, ++j;
    }
    if (i == from_i && j == from_j) return Whole(before, after);  // marks out of step
  }
  return pieces;
}

bool ShownWhole(const std::vector<DiffPiece>& pieces) {
  return std::none_of(pieces.begin(), pieces.end(),
                      [](const DiffPiece& p) { return p.kind == DiffKind::kSame; });
}
