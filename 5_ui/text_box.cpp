#include "5_ui/text_box.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "5_ui/replace_all.h"

namespace {

// Marks a character of a box as standing for a separator: the property holds
// a number of its own for each mark, twice its place plus 1 for a paragraph
// separator. Text typed right after a mark takes on its format and so joins
// its fragment, but only the fragment's first character is the mark.
constexpr int kSeparatorProperty = QTextFormat::UserProperty + 1;

QChar MarkFor(QChar separator) {
  return separator == QChar::LineSeparator ? kLineSeparatorMark : kParagraphSeparatorMark;
}

bool HasSeparators(const QString& text) {
  return text.contains(QChar::LineSeparator) || text.contains(QChar::ParagraphSeparator);
}

// Turns Shift+Return into Return before the box sees it.
class ShiftReturnFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        key->modifiers() != Qt::ShiftModifier)
      return false;
    QKeyEvent plain(QEvent::KeyPress, key->key(), Qt::NoModifier, key->text(), key->isAutoRepeat(),
                    static_cast<ushort>(key->count()));
    QCoreApplication::sendEvent(watched, &plain);
    return true;
  }
};

// Inserts `lines` at `cursor`, each separator as its mark.
void InsertMarked(QPlainTextEdit* box, QTextCursor& cursor, const QString& lines) {
  QTextCharFormat plain = cursor.charFormat();
  plain.clearProperty(kSeparatorProperty);
  plain.clearForeground();
  QTextCharFormat mark = plain;
  mark.setForeground(box->palette().color(QPalette::PlaceholderText));
  qsizetype start = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i] != QChar::LineSeparator && lines[i] != QChar::ParagraphSeparator) continue;
    cursor.insertText(lines.mid(start, i - start), plain);
    mark.setProperty(kSeparatorProperty,
                     static_cast<int>(2 * i + (lines[i] == QChar::ParagraphSeparator ? 1 : 0)));
    cursor.insertText(QString(MarkFor(lines[i])), mark);
    start = i + 1;
  }
  cursor.insertText(lines.mid(start), plain);
}

}  // namespace

void SetBoxText(QPlainTextEdit* box, const QString& text) {
  const QString lines = ReplaceAll(text, u"\r\n", u"\n");
  if (!HasSeparators(lines)) return box->setPlainText(lines);

  box->clear();
  QTextCursor cursor(box->document());
  InsertMarked(box, cursor, lines);
  box->moveCursor(QTextCursor::Start);
}

void FillBoxText(QPlainTextEdit* box, const QString& text) {
  if (BoxText(box) == text) return;
  QTextCursor cursor(box->document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.removeSelectedText();
  InsertMarked(box, cursor, ReplaceAll(text, u"\r\n", u"\n"));
  cursor.endEditBlock();
  box->setTextCursor(cursor);
}

QString BoxText(const QPlainTextEdit* box) {
  const QTextDocument* document = box->document();
  // The raw text keeps non-breaking spaces, which plain text would turn into
  // spaces; paragraph and line separators there are the box's line breaks.
  QString raw = document->toRawText();
  if (!raw.contains(kLineSeparatorMark) && !raw.contains(kParagraphSeparatorMark)) {
    raw = ReplaceAll(raw, QString(QChar::ParagraphSeparator), u"\r\n");
    return ReplaceAll(raw, QString(QChar::LineSeparator), u"\r\n");
  }
  QString text;
  text.reserve(raw.size());
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    if (block != document->begin()) text += QStringLiteral("\r\n");
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QVariant mark = fragment.charFormat().property(kSeparatorProperty);
      const QChar stands_for = !mark.isValid()         ? QChar()
                               : mark.toInt() % 2 == 1 ? QChar(QChar::ParagraphSeparator)
                                                       : QChar(QChar::LineSeparator);
      const QString piece = fragment.text();
      for (qsizetype i = 0; i < piece.size(); ++i) {
        const QChar c = piece[i];
        if (i == 0 && !stands_for.isNull() && c == MarkFor(stands_for))
          text += stands_for;
        else if (c == QChar::LineSeparator)
          text += QStringLiteral("\r\n");
        else
          text += c;
      }
    }
  }
  return text;
}

void BreakLinesOnShiftReturn(QPlainTextEdit* box) {
  box->installEventFilter(new ShiftReturnFilter(box));
}
