#pragma once

#include <QObject>
#include <QSyntaxHighlighter>
#include <memory>
#include <optional>

#include "4_spelling/word_rules.h"

class QMenu;
class QPlainTextEdit;
class QPoint;
class Speller;

// Underlines the misspelled words of a text box with a red wavy line. Each
// block is checked whole whenever it changes; the speller's verdicts are
// kept per distinct word, so that a keystroke in a long line costs a lookup
// per word.
class SpellHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  explicit SpellHighlighter(QTextDocument* document);

  // Checks with `speller` from now on (nothing is underlined without one)
  // and underlines the whole text anew.
  void SetSpeller(std::shared_ptr<Speller> speller);
  const std::shared_ptr<Speller>& speller() const { return speller_; }
  // The source text whose words are never flagged. Takes effect as the text
  // is next put in or changed; call it before showing another entry.
  void SetSource(SourceWords source) { source_ = std::move(source); }
  // The misspelled word at `position` of the document (a word touching the
  // position counts), with its start as a position of the document.
  std::optional<SpellWord> MisspelledAt(int position) const;

 protected:
  void highlightBlock(const QString& text) override;

 private:
  std::shared_ptr<Speller> speller_;
  SourceWords source_;
  QTextCharFormat misspelled_;
};

// Spelling in a translation box: the underlined words, and the box's context
// menu, which offers for a misspelled word up to five suggestions, "Add to
// Dictionary" and "Ignore All" above the box's own items. A suggestion
// replaces the word as one edit the translator can undo.
class SpellingBox : public QObject {
  Q_OBJECT

 public:
  // Attaches to `box`, whose context menu it takes over.
  explicit SpellingBox(QPlainTextEdit* box);

  void SetSpeller(std::shared_ptr<Speller> speller) { highlighter_->SetSpeller(speller); }
  void SetSource(SourceWords source) { highlighter_->SetSource(std::move(source)); }
  SpellHighlighter* highlighter() const { return highlighter_; }

  // The context menu for a click at `position` of the box's viewport; the
  // caller shows and deletes it.
  QMenu* MenuAt(const QPoint& position);

 signals:
  // A word was added to the dictionary or ignored: other texts may have
  // lost their misspellings.
  void WordsAccepted();

 private:
  void Replace(const SpellWord& word, const QString& replacement);

  QPlainTextEdit* box_;
  SpellHighlighter* highlighter_;
};
