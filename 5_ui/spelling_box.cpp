/*
 * Marks the misspelled words of a text box and builds the menu that corrects or accepts them.
 * Underlining and menu lookup both run WordsToCheck on one block with the same source words and
 * ask the same speller, so they judge a word by the same rule. Taking a suggestion edits the
 * document; adding or ignoring a word goes to the speller, after which the text is highlighted
 * anew and WordsAccepted is emitted.
 */
#include "5_ui/spelling_box.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "4_spelling/speller.h"

SpellHighlighter::SpellHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  misspelled_.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  misspelled_.setUnderlineColor(Qt::red);
}

void SpellHighlighter::SetSpeller(std::shared_ptr<Speller> speller) {
  speller_ = std::move(speller);
  rehighlight();
}

void SpellHighlighter::highlightBlock(const QString& text) {
  // QSyntaxHighlighter replaces a block's formats with those set during this call, so returning
  // early also removes old underlines.
  if (!speller_) return;
  for (const SpellWord& word : WordsToCheck(text, source_))
    if (!speller_->IsCorrect(word))
      setFormat(static_cast<int>(word.start), static_cast<int>(word.length), misspelled_);
}

std::optional<SpellWord> SpellHighlighter::MisspelledAt(int position) const {
  if (!speller_) return std::nullopt;
  const QTextBlock block = document()->findBlock(position);
  if (!block.isValid()) return std::nullopt;
  const int in_block = position - block.position();
  for (SpellWord word : WordsToCheck(block.text(), source_)) {
    // Stopping here relies on the words coming in order of their start. The end counts as
    // touching: a word at 4 of length 5 is found for positions 4 to 9, not for 10.
    if (word.start > in_block) break;
    if (in_block > word.start + word.length || speller_->IsCorrect(word)) continue;
    // From an offset in the block to one in the document, which is what Replace needs.
    word.start += block.position();
    return word;
  }
  return std::nullopt;
}

SpellingBox::SpellingBox(QPlainTextEdit* box)
    : QObject(box), box_(box), highlighter_(new SpellHighlighter(box->document())) {
  box->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(box, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    QMenu* menu = MenuAt(position);
    // exec returns once the menu has closed, and the chosen action has run by then, so the menu
    // can be deleted.
    menu->exec(box_->viewport()->mapToGlobal(position));
    delete menu;
  });
}

QMenu* SpellingBox::MenuAt(const QPoint& position) {
  QMenu* menu = box_->createStandardContextMenu(position);
  const std::optional<SpellWord> word =
      highlighter_->MisspelledAt(box_->cursorForPosition(position).position());
  if (!word || box_->isReadOnly() || !box_->isEnabled()) return menu;
  // Not null here, since MisspelledAt finds no word without a speller. The actions below hold
  // their own share, so they reach this speller even if another is set meanwhile.
  const std::shared_ptr<Speller> speller = highlighter_->speller();
  // Null for an empty menu, in which case the insertions below append.
  QAction* first = menu->actions().value(0);
  QList<QAction*> items;
  const QStringList suggestions = speller->Suggestions(word->word, 5);
  for (const QString& suggestion : suggestions) {
    auto* action = new QAction(suggestion, menu);
    action->setObjectName(QStringLiteral("spell_suggestion"));
    // The word's position is copied, so it is right only while the text stays as it was when the
    // menu was built.
    connect(action, &QAction::triggered, this,
            [this, word = *word, suggestion] { Replace(word, suggestion); });
    items << action;
  }
  if (suggestions.isEmpty()) {
    auto* none = new QAction(tr("(No suggestions)"), menu);
    none->setEnabled(false);
    items << none;
  }
  auto* add = new QAction(tr("Add to Dictionary"), menu);
  add->setObjectName(QStringLiteral("spell_add"));
  connect(add, &QAction::triggered, this, [this, speller, text = word->word] {
    speller->AddToDictionary(text);
    highlighter_->rehighlight();
    emit WordsAccepted();
  });
  auto* ignore = new QAction(tr("Ignore All"), menu);
  ignore->setObjectName(QStringLiteral("spell_ignore"));
  connect(ignore, &QAction::triggered, this, [this, speller, text = word->word] {
    speller->IgnoreAll(text);
    highlighter_->rehighlight();
    emit WordsAccepted();
  });
  items << add << ignore;
  menu->insertActions(first, items);
  menu->insertSeparator(first);
  return menu;
}

void SpellingBox::Replace(const SpellWord& word, const QString& replacement) {
  // One edit of the box, which Ctrl+Z takes back whole; the catalog learns of
  // it only through Save Message.
  QTextCursor cursor(box_->document());
  cursor.setPosition(static_cast<int>(word.start));
  // Keeping the anchor selects the word, and insertText then replaces the selection: start 10 and
  // length 4 select 10 to 14.
  cursor.setPosition(static_cast<int>(word.start + word.length), QTextCursor::KeepAnchor);
  cursor.insertText(replacement);
  box_->setTextCursor(cursor);
}
