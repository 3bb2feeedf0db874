/*
 * Renders source changes as rich text in a read-only box docked in its window. Show rebuilds the
 * whole document on each call: a paragraph per change, a bold caption first, then the pieces in
 * the order given, each in the format of its kind. No copy of the changes is kept; the document is
 * the only state. The box gets its height once, in the constructor, so longer content scrolls
 * instead of resizing the panel.
 */
#include "5_ui/previous_source_panel.h"

#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Four lines of text: a context, a source of two lines and a plural source.
constexpr int kShownLines = 4;

QString PartCaption(SourceChange::Part part) {
  switch (part) {
    case SourceChange::Part::kContext:
      return PreviousSourcePanel::tr("Context: ");
    case SourceChange::Part::kPlural:
      return PreviousSourcePanel::tr("Plural: ");
    case SourceChange::Part::kMsgid:
      // Leaves the switch for the return below, which thus also covers a value outside the enum.
      break;
  }
  return PreviousSourcePanel::tr("Source: ");
}

QTextCharFormat PieceFormat(DiffKind kind) {
  QTextCharFormat format;
  if (kind == DiffKind::kRemoved) {
    format.setFontStrikeOut(true);
    format.setForeground(QColor(0xa0, 0x10, 0x10));
    format.setBackground(QColor(0xff, 0xe0, 0xe0));
  } else if (kind == DiffKind::kAdded) {
    format.setFontUnderline(true);
    format.setForeground(QColor(0x10, 0x60, 0x10));
    format.setBackground(QColor(0xd8, 0xf8, 0xd8));
  }
  // A piece neither removed nor added keeps the default format and reads as plain text.
  return format;
}

}  // namespace

PreviousSourcePanel::PreviousSourcePanel(QWidget* parent)
    : QDockWidget(tr("Previous source"), parent) {
  setObjectName(QStringLiteral("DPrevious"));
  // It stays where the layout puts it, so that the design's client area
  // keeps its size.
  setFeatures(QDockWidget::NoDockWidgetFeatures);
  LPrevious = new QTextEdit(this);
  LPrevious->setObjectName(QStringLiteral("LPrevious"));
  LPrevious->setReadOnly(true);
  LPrevious->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  LPrevious->setTabChangesFocus(true);
  // Outside the design's tab order, as the find bar is; a click reaches it
  // to select and copy.
  LPrevious->setFocusPolicy(Qt::ClickFocus);
  LPrevious->setLayoutDirection(Qt::LeftToRight);
  LPrevious->setToolTip(
      tr("What changed in the source since it was translated: struck-through words were removed, "
         "underlined words added"));
  // Frame and document margin count twice, for top and bottom: with a line spacing of 17, a frame
  // of 1 and a margin of 4 the box is 17 * 4 + 2 + 8 = 78 pixels high.
  const int frame =
      2 * LPrevious->frameWidth() + 2 * static_cast<int>(LPrevious->document()->documentMargin());
  LPrevious->setFixedHeight(LPrevious->fontMetrics().lineSpacing() * kShownLines + frame);
  setWidget(LPrevious);
  Show({});
}

void PreviousSourcePanel::Show(const std::vector<SourceChange>& changes) {
  LPrevious->clear();
  if (changes.empty()) {
    LPrevious->setPlaceholderText(
        tr("No previous source: the source has not changed since the "
           "entry was translated."));
    return;
  }
  QTextCursor cursor(LPrevious->document());
  QTextCharFormat caption;
  caption.setFontWeight(QFont::Bold);
  bool first = true;
  for (const SourceChange& change : changes) {
    // A cleared document still holds one empty block, which the first change fills; a new block
    // there would leave a blank line on top.
    if (!first) cursor.insertBlock();
    first = false;
    cursor.insertText(PartCaption(change.part), caption);
    // Texts that changed throughout stand one above the other.
    const bool whole = ShownWhole(change.pieces) && change.pieces.size() == 2;
    for (const DiffPiece& piece : change.pieces) {
      if (whole && piece.kind == DiffKind::kAdded)
        cursor.insertText(QString(QChar::LineSeparator), QTextCharFormat());
      cursor.insertText(piece.text, PieceFormat(piece.kind));
    }
  }
  // This is the box's own cursor, not the local one; moving it scrolls long content back to the
  // first caption.
  LPrevious->moveCursor(QTextCursor::Start);
}

int PreviousSourcePanel::ExtraHeight() const {
  const QWidget* window = parentWidget();
  const int separator =
      window ? window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window)
             : 0;
  return sizeHint().height() + separator;
}
