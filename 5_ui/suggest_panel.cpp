/*
 * Lists suggestions in a docked box, one row each, and reports by row number which one the
 * translator takes. A double click and the Ctrl+digit keys both end in the signal Taken; acting on
 * it is left to the receiver. Show and Clear change suggestions_ and the rows together, so a row
 * number is also an index into suggestions_.
 */
#include "5_ui/suggest_panel.h"

#include <QAction>
#include <QListWidget>
#include <QMainWindow>
#include <QStyle>

#include "4_memory/entry_query.h"
#include "4_memory/memory_location.h"

// The defaults are worked out once, at the first call. Callers get a reference to the one object,
// so a change made through it is seen by later callers.
MemoryConfig& WindowMemoryConfig() {
  static MemoryConfig config{DefaultMemoryPath(), "/usr/share/locale", MemoryServerUrl(), true};
  return config;
}

namespace {
// Rows the panel shows at its own size: one per suggestion.
constexpr int kShownRows = TranslationMemory::kMaxSuggestions;
}  // namespace

SuggestPanel::SuggestPanel(QMainWindow* window) : QDockWidget(tr("Suggestions"), window) {
  setObjectName(QStringLiteral("DSuggest"));
  setFeatures(QDockWidget::NoDockWidgetFeatures);
  LSuggest = new QListWidget(this);
  LSuggest->setObjectName(QStringLiteral("LSuggest"));
  LSuggest->setSelectionMode(QAbstractItemView::SingleSelection);
  LSuggest->setFocusPolicy(Qt::ClickFocus);
  LSuggest->setUniformItemSizes(true);
  LSuggest->setTextElideMode(Qt::ElideRight);
  // One row per suggestion, always: the window grows by the panel, and the
  // design's area above keeps its size.
  LSuggest->addItem(QStringLiteral("Ctrl+1"));
  // The sample row is there only to be measured, as an empty list has no row height to give; the
  // font's height is the lower bound.
  const int row = std::max(LSuggest->sizeHintForRow(0), LSuggest->fontMetrics().height());
  LSuggest->clear();
  LSuggest->setFixedHeight(row * kShownRows + 2 * LSuggest->frameWidth() + 2);
  setWidget(LSuggest);
  connect(LSuggest, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { emit Taken(LSuggest->row(item)); });
  for (int i = 0; i < kShownRows; ++i) {
    auto* take = new QAction(window);
    take->setObjectName(QStringLiteral("TakeSuggestion%1").arg(i + 1));
    // Row 0 gets Ctrl+1, row 1 Ctrl+2. Key_1 + i stays among the digit keys only while kShownRows
    // is at most 9.
    take->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)));
    take->setShortcutContext(Qt::WindowShortcut);
    window->addAction(take);
    connect(take, &QAction::triggered, this, [this, i] {
      // The keys stay active however few rows are filled: with two suggestions, Ctrl+3 does
      // nothing.
      if (i < static_cast<int>(suggestions_.size())) emit Taken(i);
    });
  }
}

int SuggestPanel::ExtraHeight() const {
  const QWidget* window = parentWidget();
  const int separator =
      window ? window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window)
             : 0;
  return sizeHint().height() + separator;
}

void SuggestPanel::Show(const std::vector<Suggestion>& suggestions, int form) {
  suggestions_ = suggestions;
  LSuggest->clear();
  for (std::size_t i = 0; i < suggestions_.size(); ++i) {
    const Suggestion& s = suggestions_[i];
    QString text = SuggestionBoxText(s, form);
    // Each row is one line high, so line ends become spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // Text and origin are filled in by one arg call, so a "%4" inside a suggestion's text is not
    // taken for a place marker.
    auto* item = new QListWidgetItem(tr("Ctrl+%1   %2 %   %3   (%4)")
                                         .arg(i + 1)
                                         .arg(s.score)
                                         .arg(text, QString::fromStdString(s.origin.Text())));
    item->setToolTip(tr("Translates: %1").arg(QString::fromStdString(s.source.msgid)));
    LSuggest->addItem(item);
  }
}

void SuggestPanel::Clear() {
  suggestions_.clear();
  LSuggest->clear();
}
