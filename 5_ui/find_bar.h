#pragma once

#include <QToolBar>

#include "4_session/text_pattern.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// The bar below the main window's client area, in two rows: the text to find,
// `T_Find`, with the options `C_Case`, `C_Words` and `C_Regex`, which govern
// finding and replacing; then the text to replace it with, `T_Replace`, and
// the buttons `BReplace` and `BReplaceAll`. Enter in `T_Find` asks for the
// next match.
class FindBar : public QToolBar {
  Q_OBJECT

 public:
  explicit FindBar(QWidget* parent = nullptr);

  // The text to find, as typed.
  QString Text() const;
  // The text to replace it with, as typed.
  QString Replacement() const;
  // The options as checked.
  MatchOptions Options() const;
  // Shows the bar and puts the keyboard in `T_Find`, its text selected.
  void Focus();

 signals:
  // Enter was pressed in `T_Find`.
  void FindNextRequested();
  void ReplaceRequested();
  void ReplaceAllRequested();

 private:
  QLineEdit* T_Find;
  QLineEdit* T_Replace;
  QPushButton* BReplace;
  QPushButton* BReplaceAll;
  QCheckBox* C_Case;
  QCheckBox* C_Words;
  QCheckBox* C_Regex;
};
