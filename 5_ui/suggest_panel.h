#pragma once

#include <QDockWidget>
#include <vector>

#include "4_memory/memory_service.h"
#include "4_memory/translation_memory.h"

class QListWidget;
class QMainWindow;

// The memory each new main window opens: the translator's own database and
// the machine's catalogs, or the team's server when TRANSLATE_MEMORY_URL
// names one. Tests point it at folders of their own before making a window.
MemoryConfig& WindowMemoryConfig();

// The panel below the main window's client area, `DSuggest`, that lists the
// memory's suggestions for the entry shown in `LSuggest`: score, translation
// and origin. Ctrl+1 ... Ctrl+5 and a double-click take one.
class SuggestPanel : public QDockWidget {
  Q_OBJECT

 public:
  // Makes the panel and its keys, which work anywhere in `window`.
  explicit SuggestPanel(QMainWindow* window);

  // Lists `suggestions`, showing form `form` of each (0 for an entry that is
  // not plural).
  void Show(const std::vector<Suggestion>& suggestions, int form);
  // Empties the list: no suggestions for the entry shown, or none yet.
  void Clear();
  // The suggestions listed.
  const std::vector<Suggestion>& Suggestions() const { return suggestions_; }

  // The height the panel takes below the central area, its separator
  // included.
  int ExtraHeight() const;

 signals:
  // The translator took suggestion `index` (from 0).
  void Taken(int index);

 private:
  QListWidget* LSuggest;
  std::vector<Suggestion> suggestions_;
};
