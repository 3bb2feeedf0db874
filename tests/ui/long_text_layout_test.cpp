/*
 * Checks how long texts are measured, cut and laid out. The free functions are tested with tables
 * of an input and the exact result expected. LongTextLayout is tested on a real QPlainTextEdit:
 * text goes in as a whole or through a cursor, then the wrap mode, font strategy and layout cache
 * of its document are read back. Expected lengths are mostly built from the limits in the tested
 * headers, so the cases move along when a limit changes.
 */
#include "5_ui/long_text_layout.h"
#include "5_ui/replace_all.h"
#include "5_ui/shown_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

// The name becomes part of the test's name, so it has to be unique in its suite and made of
// letters and digits.
struct RunCase {
  const char* name;
  QString text;
  qsizetype longest;
};

// Names the case in test output.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class UnbreakableRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(UnbreakableRunTest, EndsAtWhiteSpaceAndEastAsianCharacters) {
  EXPECT_EQ(LongestUnbreakableRun(GetParam().text), GetParam().longest);
}

// The longest run counts, not the sum: "ab abcd\tabc" has runs of 2, 4 and 3, so 4. A no-break
// space joins its neighbours and counts itself, 2 + 1 + 2 = 5, while the ideographic space ends
// the run at 2. Japanese characters add nothing to a run, hence 0, but Arabic letters count as any
// word does.
INSTANTIATE_TEST_SUITE_P(
    LongText, UnbreakableRunTest,
    ::testing::Values(RunCase{"Empty", "", 0}, RunCase{"OneWord", "abc", 3},
                      RunCase{"Words", "ab abcd\tabc", 4},
                      RunCase{"LineBreaks", "abc\nabcde\r\nab", 5},
                      RunCase{"NoBreakSpaceJoins", QString("ab") + QChar(0x00A0) + "cd", 5},
                      RunCase{"NarrowNoBreakSpaceJoins", QString("ab") + QChar(0x202F) + "cd", 5},
                      RunCase{"IdeographicSpace", QString("ab") + QChar(0x3000) + "cd", 2},
                      RunCase{"Japanese", QString::fromUtf8("日本語の文章"), 0},
                      RunCase{"ArabicWord", QString(1500, QChar(0x0628)), 1500},
                      RunCase{"ArabicProse", QString::fromUtf8("كتاب جديد كتاب"), 4}),
    [](const auto& info) { return info.param.name; });

struct RowCase {
  const char* name;
  QString text;
  QString shown;
};

// Names the case in test output.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// Numbers the lines from 0 and puts no line break after the last: Lines(2) is "#: a.c:0\n#:
// a.c:1".
QString Lines(int count, const QString& prefix = "#: a.c:") {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines << prefix + QString::number(i);
  return lines.join('\n');
}

class ShownRowTextTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(ShownRowTextTest, KeepsTheFirstLinesAndMarksWhatIsLeftOut) {
  EXPECT_EQ(ShownRowText(GetParam().text), GetParam().shown);
}

const QChar kEllipsis(0x2026);
// Takes two QChars, so it adds 2 to a length.
const QString kSurrogatePair = QString::fromUtf8("\xf0\x9f\x98\x80");  // U+1F600

// Lines left out are marked by an ellipsis on a line of its own, a cut line by one at its end, and
// the lines after a cut line still show. In the last case the limit falls between the two halves
// of the pair, so the whole pair goes and one unit less than the limit remains.
INSTANTIATE_TEST_SUITE_P(
    LongText, ShownRowTextTest,
    ::testing::Values(
        RowCase{"Empty", "", ""}, RowCase{"OneLine", "#: a.c:1", "#: a.c:1"},
        RowCase{"AllLinesThatFit", Lines(kRowLines), Lines(kRowLines)},
        RowCase{"OneLineTooMany", Lines(kRowLines + 1), Lines(kRowLines) + "\n" + kEllipsis},
        RowCase{"AMillionLines", Lines(1'000'000), Lines(kRowLines) + "\n" + kEllipsis},
        RowCase{"AnEmptyLastLine", Lines(2) + "\n", Lines(2) + "\n"},
        RowCase{"ALongLine", QString(kRowLineLength + 1, 'x') + "\nb",
                QString(kRowLineLength, 'x') + kEllipsis + "\nb"},
        RowCase{"ALineThatJustFits", QString(kRowLineLength, 'x'), QString(kRowLineLength, 'x')},
        // A cut never splits a character of two UTF-16 units.
        RowCase{"ASurrogatePairAtTheCut", QString(kRowLineLength - 1, 'x') + kSurrogatePair + "yy",
                QString(kRowLineLength - 1, 'x') + kEllipsis}),
    [](const auto& info) { return info.param.name; });

struct ReplaceCase {
  QString text, before, after, replaced;
};

TEST(ReplaceAllTest, ReplacesEveryMatchOnce) {
  // In "a\r\r\nb" only the second \r belongs to a match. The result "a\r\nb" holds a new \r\n,
  // which a second pass would wrongly take. An empty search text matches nothing and leaves the
  // text alone.
  const ReplaceCase cases[] = {
      {"", "\r\n", "\n", ""},
      {"a\r\nb\r\n", "\r\n", "\n", "a\nb\n"},
      {"\r\n\r\n", "\r\n", "\n", "\n\n"},
      {"a\r\r\nb", "\r\n", "\n", "a\r\nb"},
      {"no match", "\r\n", "\n", "no match"},
      {QString("a") + QChar::ParagraphSeparator + "b", QString(QChar::ParagraphSeparator), "\r\n",
       "a\r\nb"},
      // What was put in is never matched again.
      {"aaa", "a", "aa", "aaaaaa"},
      {"abc", "", "x", "abc"},
  };
  for (const ReplaceCase& c : cases)
    EXPECT_EQ(ReplaceAll(c.text, c.before, c.after), c.replaced) << c.text.toStdString();
  // A million line ends, as one entry's reference lines can hold.
  const QString many = QString("#: a.c:1\r\n").repeated(1'000'000);
  EXPECT_EQ(ReplaceAll(many, u"\r\n", u"\n"), QString("#: a.c:1\n").repeated(1'000'000));
}

// The limit counts the text without the ellipsis: 11 characters cut at 10 give 10 and the mark.
// Nine letters and a pair are 11 units too, but a cut at 10 would split the pair, so nine letters
// stay.
TEST(ShownCaptionTest, CutsOnlyWhatIsTooLong) {
  EXPECT_EQ(ShownCaption("#. short", 10), "#. short");
  EXPECT_EQ(ShownCaption("0123456789", 10), "0123456789");
  EXPECT_EQ(ShownCaption("0123456789a", 10), QString("0123456789") + kEllipsis);
  EXPECT_EQ(ShownCaption(QString(9, 'x') + kSurrogatePair, 10), QString(9, 'x') + kEllipsis);
}

// A text box laid out by LongTextLayout: what it holds is always exactly
// what was put in or typed; only where its lines may break follows the text.
class LongTextBoxTest : public ::testing::Test {
 protected:
  // The layout is installed while the box is still empty, so that it sees the first text put in.
  // The fixed size gives lines a known width to break at.
  void SetUp() override {
    box_.resize(400, 80);
    LongTextLayout::Install(&box_);
    box_.show();
  }
  QTextOption::WrapMode Mode() const { return box_.document()->defaultTextOption().wrapMode(); }
  bool Unshaped() const {
    return box_.document()->defaultFont().styleStrategy() & QFont::PreferNoShaping;
  }
  // Appends through a cursor, which edits the document as typing does; setPlainText would replace
  // the whole text and make the layout choose anew.
  void Type(const QString& text) {
    QTextCursor cursor = box_.textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    box_.setTextCursor(cursor);
  }
  QPlainTextEdit box_;
};

TEST_F(LongTextBoxTest, WrapsAnywhereOnlyWhileARunIsTooLongForWordWrapping) {
  const QString prose = QString("lorem ipsum dolor ").repeated(500);
  // 9,000 characters, but no run longer than 5: the length of the whole text does not change the
  // wrapping.
  box_.setPlainText(prose);
  EXPECT_EQ(Mode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

  // One more than the limit is the shortest run that switches; a run of exactly the limit, further
  // down, still wraps at words.
  const QString word(kLongestWordWrappedRun + 1, 'x');
  box_.setPlainText(prose + word);
  EXPECT_EQ(Mode(), QTextOption::WrapAnywhere);
  EXPECT_EQ(box_.toPlainText(), prose + word);

  box_.setPlainText(prose + "\n" + QString(kLongestWordWrappedRun, 'x'));
  EXPECT_EQ(Mode(), QTextOption::WrapAtWordBoundaryOrAnywhere) << "a whole new text chooses again";
}

TEST_F(LongTextBoxTest, TypingOrPastingALongRunSwitchesBeforeItIsLaidOut) {
  box_.setPlainText("short words\nand more");
  // With the 4 letters of "more" the run is 4 below the limit; the 8 typed next take it to 4
  // above.
  Type(QString(kLongestWordWrappedRun - 8, 'x'));
  EXPECT_EQ(Mode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  // "more" and the typed run are one run now; a few more letters pass the limit.
  Type("xxxxxxxx");
  EXPECT_EQ(Mode(), QTextOption::WrapAnywhere);

  box_.setPlainText("first\nsecond");
  QTextCursor cursor(box_.document());
  // Moves to the start of "second", so the text goes into the middle of the document and " tail"
  // runs on into "second".
  cursor.movePosition(QTextCursor::NextBlock);
  cursor.insertText(QString(3 * kLongestWordWrappedRun, 'y') + " tail");
  EXPECT_EQ(Mode(), QTextOption::WrapAnywhere);
  EXPECT_EQ(box_.toPlainText(),
            "first\n" + QString(3 * kLongestWordWrappedRun, 'y') + " tailsecond");
}

TEST_F(LongTextBoxTest, DropsOptionalShapingOnlyForLongTexts) {
  box_.setPlainText(QString("kerning ").repeated(100));
  EXPECT_FALSE(Unshaped());
  // Twice the limit in length but with runs of a single letter, so the length alone has to drop
  // the shaping.
  Type(QString("x ").repeated(kLongestShapedText));
  EXPECT_TRUE(Unshaped());
  box_.setPlainText("short again");
  EXPECT_FALSE(Unshaped());
  EXPECT_EQ(box_.toPlainText(), "short again");
}

TEST_F(LongTextBoxTest, ALongLineKeepsItsLayoutAndShowsWhatWasTyped) {
  // Arabic letters join, so a letter typed at the end also changes the shape of the one before it.
  // A kept layout has to follow that.
  const QString line = QString(QChar(0x0628)).repeated(3 * kShortestKeptLayout);
  box_.setPlainText("short\n" + line);
  Type(QString(QChar(0x0628)) + QChar(0x062a));
  // The cache is set per block: the long line keeps its layout, the short one above it does not.
  EXPECT_TRUE(box_.document()->lastBlock().layout()->cacheEnabled());
  EXPECT_FALSE(box_.document()->firstBlock().layout()->cacheEnabled());
  QApplication::processEvents();

  // Laid out afresh, the same text has the same lines and the cursor stands
  // where it stands in the box that was typed in.
  QPlainTextEdit fresh;
  // Line count and cursor position depend on the width, so both boxes must have the same size.
  fresh.resize(box_.size());
  LongTextLayout::Install(&fresh);
  fresh.show();
  fresh.setPlainText(box_.toPlainText());
  // setPlainText leaves the cursor at the start; Type left the other box's cursor at the end.
  QTextCursor end = fresh.textCursor();
  end.movePosition(QTextCursor::End);
  fresh.setTextCursor(end);
  QApplication::processEvents();
  EXPECT_EQ(fresh.toPlainText(), "short\n" + line + QChar(0x0628) + QChar(0x062a));
  EXPECT_EQ(fresh.document()->lastBlock().layout()->lineCount(),
            box_.document()->lastBlock().layout()->lineCount());
  // The rectangle is relative to the viewport, so the two boxes must be scrolled alike as well.
  EXPECT_EQ(fresh.cursorRect(), box_.cursorRect());
}

}  // namespace
