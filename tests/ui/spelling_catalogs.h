#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <string>

// Catalogs in a language whose dictionary the tests install, and what the
// translation box underlines.

// A catalog whose header names `language`; its entries are `translations`,
// with msgids "Source 0", "Source 1"... and a c-format one where a
// translation holds "%".
std::string SpellingCatalog(const std::string& language, const QStringList& translations);

// The pieces of `box`'s text drawn with a wavy underline, in text order.
QStringList UnderlinedWords(const QPlainTextEdit* box);

// Where in `box`'s viewport the middle of the first `word` of its text lies.
QPoint WhereWordIs(const QPlainTextEdit* box, const QString& word);
