/*
 * Cuts long strings for display, marks what was left out with an ellipsis and keeps surrogate
 * pairs whole.
 */
#include "5_ui/shown_text.h"

namespace {
const QChar kEllipsis(0x2026);
}  // namespace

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
  // Reached only when line kRowLines itself ended in a line break, so a further line exists, even
  // if empty, and the ellipsis stands for it.
  shown += QLatin1Char('\n');
  shown += kEllipsis;
  return shown;
}

QString ShownCaption(const QString& caption, qsizetype max_chars) {
  if (caption.size() <= max_chars) return caption;
  qsizetype cut = max_chars;
  // Testing `cut` first keeps a limit of 0 from reading index -1.
  if (cut > 0 && caption[cut - 1].isHighSurrogate()) --cut;
  return caption.left(cut) + kEllipsis;
}
