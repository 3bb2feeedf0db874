#pragma once

#include <QToolBar>

class QLineEdit;

// The bar below the main window's client area that holds the text to find,
// `T_Find`. Enter in it asks for the next match.
class FindBar : public QToolBar {
  Q_OBJECT

 public:
  explicit FindBar(QWidget* parent = nullptr);

  // The text to find, as typed.
  QString Text() const;
  // Shows the bar and puts the keyboard in `T_Find`, its text selected.
  void Focus();

 signals:
  // Enter was pressed in `T_Find`.
  void FindNextRequested();

 private:
  QLineEdit* T_Find;
};
