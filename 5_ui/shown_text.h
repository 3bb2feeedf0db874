#pragma once

#include <QString>
#include <QStringView>

// How much of a very long text a list row or a label lays out and draws, so
// that showing it costs what a short one does. What the control holds never
// changes; only the part that is laid out.

// The most lines of a list row that are laid out and drawn, and the most
// characters of each; a row that holds more ends in "…".
constexpr int kRowLines = 12;
constexpr qsizetype kRowLineLength = 400;

// The part of a list row's text that is laid out and drawn: its first
// kRowLines lines, each cut to kRowLineLength characters, with "…" where
// anything was left out. Reads no more of `text` than it returns.
QString ShownRowText(QStringView text);

// The part of a label's caption that is laid out: at most `max_chars`
// characters, ending in "…" when the caption is longer.
QString ShownCaption(const QString& caption, qsizetype max_chars);
