#pragma once

#include <QChar>
#include <QString>

class QPlainTextEdit;

// The multi-line text boxes' view of a catalog text: lines joined by CR LF in
// the catalog are lines of the box. A line separator (U+2028) or paragraph
// separator (U+2029) inside a text, which a box would otherwise show as a
// line break and lose, is shown as a visible mark and comes back as itself.

// The marks that stand for U+2028 and U+2029 in a box.
inline constexpr QChar kLineSeparatorMark = QChar(0x23CE);       // "⏎"
inline constexpr QChar kParagraphSeparatorMark = QChar(0x00B6);  // "¶"

// Shows `text` in `box`, its CR LF as line breaks and its separators as marks.
void SetBoxText(QPlainTextEdit* box, const QString& text);

// Puts `text` in place of everything in `box` as one edit the translator can
// undo (Ctrl+Z brings back what was there), shown as SetBoxText shows it, with
// the cursor after it. Nothing happens when the box already holds `text`.
// For commands that fill the translation box for the entry shown (Copy String
// as it is, a suggestion, a replace); showing another entry uses SetBoxText,
// which starts the box's undo history afresh.
void FillBoxText(QPlainTextEdit* box, const QString& text);

// The text of `box`: its line breaks as CR LF and the marks that stand for
// separators as the separators. A mark the translator typed stays a mark;
// a line break however it was made (Return, or a separator pasted in) is CR LF.
QString BoxText(const QPlainTextEdit* box);

// Lets Shift+Return in `box` break the line as Return does, rather than
// insert a line separator.
void BreakLinesOnShiftReturn(QPlainTextEdit* box);
