#include "5_ui/gated_selection.h"

#include <utility>

GatedSelection::GatedSelection(QAbstractItemModel* model, QObject* parent,
                               std::function<bool()> may_move)
    : QItemSelectionModel(model, parent), may_move_(std::move(may_move)) {}

void GatedSelection::setCurrentIndex(const QModelIndex& index,
                                     QItemSelectionModel::SelectionFlags command) {
  if (index.isValid() && index != currentIndex() && !may_move_()) return;
  moving_ = true;
  QItemSelectionModel::setCurrentIndex(index, command);
  moving_ = false;
}

void GatedSelection::select(const QItemSelection& selection,
                            QItemSelectionModel::SelectionFlags command) {
  // A mouse press moves the current row first and selects the row under the
  // pointer afterwards; when the move was refused, that selection must not
  // highlight a row other than the current one either.
  if (!moving_ && command.testFlag(QItemSelectionModel::Select) && currentIndex().isValid() &&
      !selection.contains(currentIndex()))
    return;
  QItemSelectionModel::select(selection, command);
}
