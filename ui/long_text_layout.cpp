/*
 * Keeps very long text workable in text boxes, list rows and captions. On a document change
 * LongTextLayout measures the unbroken runs and the total length, switches the document's wrap
 * mode and font shaping if they no longer suit, and then passes the change to the base layout. The
 * wrap mode itself remembers that a long run was found. The free functions and LongRowDelegate
 * instead shorten what is shown, or replace text in one pass.
 */
#include "ui/long_text_layout.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>

namespace {

const QChar kEllipsis(0x2026);

bool BreaksALine(QChar c) {
  // No-break spaces join what they stand between.
  if (c == QChar(0x00A0) || c == QChar(0x2007) || c == QChar(0x202F)) return false;
  // Must follow the no-break test, because isSpace is true for those characters too.
  if (c.isSpace()) return true;
  switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
    case QChar::Script_Yi:
      return true;
    default:
      return false;
  }
}

// The length of the run without a break that holds position `at` of `text`.
qsizetype RunAround(QStringView text, qsizetype at) {
  // Looks both ways from a position between characters: in "ab cd", position 2 gives 2, for "ab".
  // A position with a break on both sides gives 0.
  qsizetype begin = std::min(at, text.size());
  while (begin > 0 && !BreaksALine(text[begin - 1])) --begin;
  qsizetype end = std::min(at, text.size());
  while (end < text.size() && !BreaksALine(text[end])) ++end;
  return end - begin;
}

}  // namespace

qsizetype LongestUnbreakableRun(QStringView text) {
  qsizetype longest = 0;
  qsizetype run = 0;
  for (QChar c : text) {
    run = BreaksALine(c) ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

LongTextLayout::LongTextLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

void LongTextLayout::Install(QPlainTextEdit* box) {
  auto* document = new QTextDocument(box);
  // The layout goes in before setDocument, since QPlainTextEdit accepts only a document with a
  // plain-text layout. The box owns the document, which owns the layout. The new document is
  // empty, so text already in the box is not carried over.
  document->setDocumentLayout(new LongTextLayout(document));
  box->setDocument(document);
}

bool LongTextLayout::Adjust(bool anywhere, bool unshaped) {
  QTextDocument* doc = document();
  QTextOption option = doc->defaultTextOption();
  const auto mode =
      anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
  QFont font = doc->defaultFont();
  const auto strategy = unshaped
                            ? QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping)
                            : QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping);
  // False tells documentChanged that nothing was switched and the change can be laid out as it
  // came.
  if (option.wrapMode() == mode && font.styleStrategy() == strategy) return false;
  // Each setter below calls back into documentChanged, which returns at once while this is set.
  adjusting_ = true;
  if (option.wrapMode() != mode) {
    option.setWrapMode(mode);
    doc->setDefaultTextOption(option);
  }
  if (font.styleStrategy() != strategy) {
    font.setStyleStrategy(strategy);
    doc->setDefaultFont(font);
  }
  adjusting_ = false;
  return true;
}

bool LongTextLayout::TouchesALongRun(int from, int chars_added) const {
  const QTextDocument* doc = document();
  const QTextBlock last = doc->findBlock(from + chars_added);
  for (QTextBlock block = doc->findBlock(from); block.isValid(); block = block.next()) {
    const QString text = block.text();
    // Clips the change to this block: for a block at position 10, from 4 with 9 characters added
    // gives begin 0 and end 3.
    const qsizetype begin = std::max(0, from - block.position());
    const qsizetype end = std::min<qsizetype>(text.size(), from + chars_added - block.position());
    // Measuring around both ends catches runs that extend outside the change. A removal counts
    // too: "ab cd" losing its space leaves a run of 4 around position 2.
    if (RunAround(text, begin) > kLongestWordWrappedRun ||
        RunAround(text, end) > kLongestWordWrappedRun)
      return true;
    if (end - begin > kLongestWordWrappedRun &&
        LongestUnbreakableRun(QStringView(text).mid(begin, end - begin)) > kLongestWordWrappedRun)
      return true;
    if (block == last) break;
  }
  return false;
}

void LongTextLayout::documentChanged(int from, int chars_removed, int chars_added) {
  // The change that made an adjustment lays the document out once for all.
  if (adjusting_) return;
  QTextDocument* doc = document();
  // characterCount includes the final paragraph separator, so a text of 10 characters counts 11
  // and 10 added from 0 are the whole.
  const bool whole = from == 0 && chars_added >= doc->characterCount() - 1;
  const bool unshaped = doc->characterCount() > kLongestShapedText;
  bool anywhere = doc->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere;
  // Only a change of the whole text can bring word wrapping back; after smaller edits WrapAnywhere
  // stays. The raw text marks block ends with U+2029, which counts as a break, so no run crosses
  // blocks.
  if (whole)
    anywhere = LongestUnbreakableRun(doc->toRawText()) > kLongestWordWrappedRun;
  else if (!anywhere)
    // Typing or pasting can only lengthen the runs it touches.
    anywhere = TouchesALongRun(from, chars_added);
  // With NoWrap neither the wrap mode nor the font is touched.
  if (doc->defaultTextOption().wrapMode() != QTextOption::NoWrap && Adjust(anywhere, unshaped)) {
    QPlainTextDocumentLayout::documentChanged(0, 0, doc->characterCount());
    return;
  }
  QPlainTextDocumentLayout::documentChanged(from, chars_removed, chars_added);
}

QString ShownRowText(QStringView text) {
  QString shown;
  qsizetype line_start = 0;
  for (int line = 0; line < kRowLines; ++line) {
    const qsizetype line_end = text.indexOf(QLatin1Char('\n'), line_start);
    const qsizetype length = (line_end < 0 ? text.size() : line_end) - line_start;
    if (line > 0) shown += QLatin1Char('\n');
    if (length > kRowLineLength) {
      // A cut never splits a surrogate pair.
      qsizetype cut = kRowLineLength;
      if (text[line_start + cut - 1].isHighSurrogate()) --cut;
      shown += text.mid(line_start, cut);
      shown += kEllipsis;
    } else {
      shown += text.mid(line_start, length);
    }
    if (line_end < 0) return shown;
    line_start = line_end + 1;
  }
  // Reached only when the last permitted line ended in a line break, so the ellipsis row also
  // appears when nothing follows that break.
  shown += QLatin1Char('\n');
  shown += kEllipsis;
  return shown;
}

QString LongRowDelegate::displayText(const QVariant& value, const QLocale& locale) const {
  if (value.typeId() != QMetaType::QString) return QStyledItemDelegate::displayText(value, locale);
  // The item view shows a line break as a line separator; doing that on the
  // shown part only keeps the whole text from being copied on every paint.
  return ShownRowText(value.toString()).replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// The ellipsis comes on top of max_chars: "abcdef" with 4 gives four letters and the ellipsis.
QString ShownCaption(const QString& caption, qsizetype max_chars) {
  if (caption.size() <= max_chars) return caption;
  qsizetype cut = max_chars;
  if (cut > 0 && caption[cut - 1].isHighSurrogate()) --cut;
  return caption.left(cut) + kEllipsis;
}

QString ReplaceAll(QStringView text, QStringView before, QStringView after) {
  QString replaced;
  // An empty match would never move the search forward.
  if (before.isEmpty()) return text.toString();
  replaced.reserve(text.size() + (after.size() > before.size() ? text.size() / 8 : 0));
  qsizetype from = 0;
  for (qsizetype at = text.indexOf(before); at >= 0; at = text.indexOf(before, from)) {
    replaced.append(text.mid(from, at - from));
    replaced.append(after);
    // Continues after the match, so matches do not overlap and inserted text is not searched:
    // "aaa" with "aa" replaced by "b" gives "ba".
    from = at + before.size();
  }
  replaced.append(text.mid(from));
  return replaced;
}
