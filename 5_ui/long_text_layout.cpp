#include "5_ui/long_text_layout.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>

namespace {

bool BreaksALine(QChar c) {
  // No-break spaces join what they stand between.
  if (c == QChar(0x00A0) || c == QChar(0x2007) || c == QChar(0x202F)) return false;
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
  if (option.wrapMode() == mode && font.styleStrategy() == strategy) return false;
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
    const qsizetype begin = std::max(0, from - block.position());
    const qsizetype end = std::min<qsizetype>(text.size(), from + chars_added - block.position());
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
  // Qt frees what it worked out for a block (scripts, break points, glyphs)
  // once the block's lines are made, so that placing the cursor and painting
  // after a keystroke work it all out again, each over the whole block. Kept
  // until the block changes, it is worked out once per keystroke.
  const QTextBlock last = doc->findBlock(from + chars_added);
  for (QTextBlock block = doc->findBlock(from); block.isValid(); block = block.next()) {
    if (block.length() > kShortestKeptLayout) block.layout()->setCacheEnabled(true);
    if (block == last) break;
  }
  const bool whole = from == 0 && chars_added >= doc->characterCount() - 1;
  const bool unshaped = doc->characterCount() > kLongestShapedText;
  bool anywhere = doc->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere;
  if (whole)
    anywhere = LongestUnbreakableRun(doc->toRawText()) > kLongestWordWrappedRun;
  else if (!anywhere)
    // Typing or pasting can only lengthen the runs it touches.
    anywhere = TouchesALongRun(from, chars_added);
  if (doc->defaultTextOption().wrapMode() != QTextOption::NoWrap && Adjust(anywhere, unshaped)) {
    QPlainTextDocumentLayout::documentChanged(0, 0, doc->characterCount());
    return;
  }
  QPlainTextDocumentLayout::documentChanged(from, chars_removed, chars_added);
}
