#pragma once

#include <QDockWidget>
#include <vector>

#include "4_session/previous_source.h"

class QTextEdit;

// The panel below the window's controls that shows what changed in the
// source of the entry shown since it was last translated: the previous
// source of a fuzzy entry against the current one, word by word. Removed
// words are struck through and added ones underlined, each in a colour of its
// own as well, so that colour is never the only cue. The text box inside is
// LPrevious.
class PreviousSourcePanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit PreviousSourcePanel(QWidget* parent);

  // Shows `changes`; none leaves the panel empty but for a line saying that
  // the entry has no previous source.
  void Show(const std::vector<SourceChange>& changes);

  // The height the panel takes below the central area, its separator
  // included.
  int ExtraHeight() const;

 private:
  QTextEdit* LPrevious;
};
