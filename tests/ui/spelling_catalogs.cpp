/*
 * Builds gettext catalogs as text for the spelling tests, and reads back from a translation box
 * which words are underlined and where a word is drawn.
 */
#include "tests/ui/spelling_catalogs.h"

#include <QTextBlock>
#include <QTextLayout>

std::string SpellingCatalog(const std::string& language, const QStringList& translations) {
  std::string text =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: " +
      language + "\\n\"\n";
  for (int i = 0; i < translations.size(); ++i) {
    const std::string n = std::to_string(i);
    const std::string value = translations[i].toStdString();
    text += "\n#: src/spell.c:" + n + "\n";
    if (value.find('%') != std::string::npos) text += "#, c-format\n";
    text += "msgid \"Source " + n + "\"\nmsgstr \"" + value + "\"\n";
  }
  return text;
}

QStringList UnderlinedWords(const QPlainTextEdit* box) {
  QStringList words;
  // Format ranges count from the start of their block, so each piece is cut from that block's own
  // text.
  for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
      if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline)
        words << block.text().mid(range.start, range.length);
  return words;
}

QPoint WhereWordIs(const QPlainTextEdit* box, const QString& word) {
  const int at = static_cast<int>(box->toPlainText().indexOf(word));
  QTextCursor cursor(box->document());
  // The word must occur in the text. In "Ouvrir le fichierr", "fichierr" starts at 10 and is 8
  // long, so the cursor goes to 14.
  cursor.setPosition(at + static_cast<int>(word.size()) / 2);
  return box->cursorRect(cursor).center();
}
