#include "4_session/word_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

void PrintTo(const DiffPiece& p, std::ostream* out) {
  const char* kind = p.kind == DiffKind::kSame ? "=" : p.kind == DiffKind::kRemoved ? "-" : "+";
  *out << kind << "[" << p.text.toStdString() << "]";
}

namespace {

DiffPiece Same(const char* t) { return {DiffKind::kSame, QString::fromUtf8(t)}; }
DiffPiece Del(const char* t) { return {DiffKind::kRemoved, QString::fromUtf8(t)}; }
DiffPiece Add(const char* t) { return {DiffKind::kAdded, QString::fromUtf8(t)}; }

struct Case {
  const char* name;
  const char* before;
  const char* after;
  std::vector<DiffPiece> want;
};

TEST(WordDiff, ShowsWhatChangedWordByWord) {
  const Case cases[] = {
      {"equal", "Open the file", "Open the file", {Same("Open the file")}},
      {"word added", "Open file", "Open the file", {Same("Open "), Add("the "), Same("file")}},
      {"word removed", "Open the file", "Open file", {Same("Open "), Del("the "), Same("file")}},
      {"word replaced",
       "cannot open %s for reading",
       "cannot open %s for writing",
       {Same("cannot open %s for "), Del("reading"), Add("writing")}},
      // A word is compared whole, never letter by letter.
      {"whole words", "colour", "color", {Del("colour"), Add("color")}},
      {"punctuation alone", "Done.", "Done!", {Same("Done"), Del("."), Add("!")}},
      {"both empty", "", "", {}},
      {"all new", "", "Quit", {Add("Quit")}},
      {"all gone", "Quit", "", {Del("Quit")}},
      // More than half of the words differ: the texts whole.
      {"mostly different",
       "the quick brown fox",
       "a slow red fox",
       {Del("the quick brown fox"), Add("a slow red fox")}},
      // Arabic and characters beyond the basic plane stay whole words.
      {"arabic", "افتح الملف", "افتح الملف الآن", {Same("افتح الملف"), Add(" الآن")}},
      {"astral", "a 😀 b", "a 😁 b", {Same("a "), Del("😀"), Add("😁"), Same(" b")}},
      {"escapes as written",
       "line one\\nline two",
       "line one\\nline 2",
       {Same("line one\\nline "), Del("two"), Add("2")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WordDiff(QString::fromUtf8(c.before), QString::fromUtf8(c.after)), c.want);
  }
}

// The number of tokens a shortest script edits, by the textbook table.
int EditsByTable(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1));
  for (std::size_t i = a.size(); i-- > 0;)
    for (std::size_t j = b.size(); j-- > 0;)
      lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
  return static_cast<int>(a.size() + b.size()) - 2 * lcs[0][0];
}

// Random texts of a few words: the pieces rebuild both texts, neighbours
// differ in kind, and the script is as short as the textbook's unless the
// texts are shown whole.
TEST(WordDiff, RebuildsBothTextsWithAShortestScript) {
  std::mt19937 random(17);
  const char* words[] = {"a", "b", "c", "d"};
  for (int round = 0; round < 3000; ++round) {
    std::vector<int> a, b;
    QString before, after;
    auto fill = [&](std::vector<int>& ids, QString& text) {
      const int count = static_cast<int>(random() % 12);
      for (int i = 0; i < count; ++i) {
        const int w = static_cast<int>(random() % 4);
        ids.push_back(w);
        ids.push_back(-1);  // the space after it
        text += QString::fromLatin1(words[w]) + ' ';
      }
    };
    fill(a, before);
    fill(b, after);
    SCOPED_TRACE(before.toStdString() + "| " + after.toStdString());
    const std::vector<DiffPiece> pieces = WordDiff(before, after);
    QString old_side, new_side;
    int edits = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      ASSERT_FALSE(pieces[i].text.isEmpty());
      if (i > 0) {
        ASSERT_NE(pieces[i].kind, pieces[i - 1].kind);
      }
      if (pieces[i].kind != DiffKind::kAdded) old_side += pieces[i].text;
      if (pieces[i].kind != DiffKind::kRemoved) new_side += pieces[i].text;
      // Each word is one letter, so each character is one token.
      if (pieces[i].kind != DiffKind::kSame) edits += static_cast<int>(pieces[i].text.size());
    }
    EXPECT_EQ(old_side, before);
    EXPECT_EQ(new_side, after);
    const int shortest = EditsByTable(a, b);
    // Whole when more than half of the tokens differ, and also when only the
    // white space between them is in common.
    if (shortest * 2 > static_cast<int>(a.size() + b.size())) {
      EXPECT_TRUE(ShownWhole(pieces));
    } else if (!ShownWhole(pieces)) {
      EXPECT_EQ(edits, shortest);
    }
  }
}

// A long text with a few changes keeps everything else in common; one that
// changed throughout comes whole.
TEST(WordDiff, LongTexts) {
  QString before, after;
  for (int i = 0; i < 2000; ++i) {
    before += QStringLiteral("word%1 ").arg(i);
    after += i % 100 == 50 ? QStringLiteral("changed%1 ").arg(i) : QStringLiteral("word%1 ").arg(i);
  }
  const std::vector<DiffPiece> pieces = WordDiff(before, after);
  int changed = 0;
  for (const DiffPiece& p : pieces) changed += p.kind == DiffKind::kAdded;
  EXPECT_EQ(changed, 20);
  EXPECT_FALSE(ShownWhole(pieces));

  QString other;
  for (int i = 0; i < 2000; ++i) other += QStringLiteral("other%1 ").arg(i);
  EXPECT_TRUE(ShownWhole(WordDiff(before, other)));
}

// Texts whose search would cost more than their length allows come whole,
// and every script, cut short or not, rebuilds both texts.
TEST(WordDiff, ACostlySearchGivesTheTextsWhole) {
  QString before, after;
  for (int i = 0; i < 20000; ++i) {
    const QString word = QStringLiteral("w%1 ").arg(i % 7);
    before += word;
    after.prepend(word);
  }
  const std::vector<DiffPiece> pieces = WordDiff(before, after);
  EXPECT_TRUE(ShownWhole(pieces));
  QString old_side, new_side;
  for (const DiffPiece& p : pieces) {
    if (p.kind != DiffKind::kAdded) old_side += p.text;
    if (p.kind != DiffKind::kRemoved) new_side += p.text;
  }
  EXPECT_EQ(old_side, before);
  EXPECT_EQ(new_side, after);
}

}  // namespace
