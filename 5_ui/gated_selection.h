#pragma once

#include <QItemSelectionModel>
#include <functional>

// A list's selection that asks before its current row moves to another row,
// so that a question about the entry being left is asked while the list
// still highlights that entry. Refused, nothing moves: neither the current
// row nor the highlighted one, whether the move came from a click, a key or
// a call. Moves to no row at all, and selections of the current row, are
// never asked about.
class GatedSelection : public QItemSelectionModel {
 public:
  // `may_move` is asked before each move and returns whether it may happen.
  GatedSelection(QAbstractItemModel* model, QObject* parent, std::function<bool()> may_move);

  void setCurrentIndex(const QModelIndex& index,
                       QItemSelectionModel::SelectionFlags command) override;
  using QItemSelectionModel::select;
  void select(const QItemSelection& selection,
              QItemSelectionModel::SelectionFlags command) override;

 private:
  std::function<bool()> may_move_;
  bool moving_ = false;
};
