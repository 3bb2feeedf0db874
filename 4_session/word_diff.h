#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// A word diff of two texts, as a translator reads what changed in a source
// text: words, runs of white space and single marks are compared whole.

// What a piece of the diff is.
enum class DiffKind {
  kSame,     // in both texts
  kRemoved,  // only in the old text
  kAdded,    // only in the new text
};

struct DiffPiece {
  DiffKind kind = DiffKind::kSame;
  QString text;

  bool operator==(const DiffPiece&) const = default;
};

// The pieces that turn `before` into `after`, in reading order: each kSame
// piece stands in both, a kRemoved piece only in `before` and a kAdded piece
// only in `after`, a removal before the addition that replaces it. Neighbours
// are of different kinds, and no piece is empty. Joining the kSame and
// kRemoved pieces gives `before`, the kSame and kAdded pieces `after`.
// The script is a shortest one (Myers), but when more than half of the words
// differ, the texts are given whole instead: `before` removed, `after` added.
// That bounds the cost, which grows with the length times the differences.
std::vector<DiffPiece> WordDiff(QStringView before, QStringView after);

// True when `pieces` is the whole-text form: nothing in common.
bool ShownWhole(const std::vector<DiffPiece>& pieces);
