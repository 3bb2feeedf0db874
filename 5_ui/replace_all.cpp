/*
 * Copies the text between matches and the replacements into a new string, left to right; inserted
 * text is not searched again.
 */
#include "5_ui/replace_all.h"

QString ReplaceAll(QStringView text, QStringView before, QStringView after) {
  QString replaced;
  // An empty `before` would match again and again without moving `from`, and the loop would not
  // end.
  if (before.isEmpty()) return text.toString();
  replaced.reserve(text.size() + (after.size() > before.size() ? text.size() / 8 : 0));
  qsizetype from = 0;
  for (qsizetype at = text.indexOf(before); at >= 0; at = text.indexOf(before, from)) {
    replaced.append(text.mid(from, at - from));
    replaced.append(after);
    from = at + before.size();
  }
  replaced.append(text.mid(from));
  return replaced;
}
