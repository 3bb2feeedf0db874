#pragma once

#include <QDialog>
#include <vector>

#include "4_session/catalog_validation.h"

class QListWidget;
class QPushButton;

// Lists what gettext found wrong in the catalog, one problem per row of
// `LProblems`: "<the entry's first reference, or header>: <gettext's
// message>", with the entry's slot (-1 for the header or an entry that is not
// listed) as the row's Qt::UserRole data and the plural form it names (-1
// for none) as its Qt::UserRole + 1 data. It stays open beside the main
// window while the translator works through the list.
class ValidateForm : public QDialog {
  Q_OBJECT

 public:
  explicit ValidateForm(QWidget* parent = nullptr);

  // Replaces the rows with `problems`, in their order.
  void SetProblems(const std::vector<ValidationProblem>& problems);

 signals:
  // A row naming listed entry `slot`, and plural form `form` of it or -1,
  // was activated (double click or Enter).
  void EntryChosen(int slot, int form);

 private:
  QListWidget* LProblems;
  QPushButton* Command1;
};
