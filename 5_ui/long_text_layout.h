#pragma once

#include <QPlainTextDocumentLayout>
#include <QString>
#include <QStringView>

class QPlainTextEdit;

// How a text box lays out very long texts, so that showing or editing them
// stays linear in their length. What the box holds never changes; only where
// its lines may break and how they are shaped.

// Runs of more characters than this with no place to break a line between
// them make a text box wrap anywhere: wrapping at word boundaries looks for
// a break from every line of such a run to its end, which is quadratic.
constexpr qsizetype kLongestWordWrappedRun = 1000;

// The length of the longest run of characters in `text` with no place to
// break a line: white space, and East Asian characters, which break on their
// own, end a run. Linear in the length of `text`.
qsizetype LongestUnbreakableRun(QStringView text);

// Texts longer than this are laid out without the font's optional shaping
// (kerning and ligatures of scripts that need none), which halves the cost of
// laying them out; scripts that need shaping, such as Arabic, keep it.
constexpr int kLongestShapedText = 20000;

// Lines (blocks) longer than this keep what Qt worked out to lay them out
// until they change, so that placing the cursor and painting do not work it
// out again; shorter ones, which cost little to lay out, keep no more than
// their lines, however many of them a long document holds.
constexpr int kShortestKeptLayout = 1000;

// The document layout of a plain text box that keeps its word wrapping while
// every run of the text is at most kLongestWordWrappedRun characters long, and
// wraps anywhere once a run is longer; and that keeps the font's optional
// shaping up to kLongestShapedText characters. Both are set as the text is put
// in or typed, before the changed lines are laid out. Putting in a whole new
// text (for example with setPlainText) chooses again. Long lines keep their
// layout between changes (kShortestKeptLayout).
class LongTextLayout : public QPlainTextDocumentLayout {
  Q_OBJECT

 public:
  explicit LongTextLayout(QTextDocument* document);

  // Gives `box` a document of its own laid out this way. Call before the box
  // is given any text or text options.
  static void Install(QPlainTextEdit* box);

 protected:
  void documentChanged(int from, int chars_removed, int chars_added) override;

 private:
  // Sets the wrap mode and the shaping; true when either changed, and then
  // the whole document must be laid out anew.
  bool Adjust(bool anywhere, bool unshaped);
  // Whether a change of `chars_added` characters at `from` made or touches a
  // run too long to wrap at word boundaries.
  bool TouchesALongRun(int from, int chars_added) const;
  bool adjusting_ = false;
};
