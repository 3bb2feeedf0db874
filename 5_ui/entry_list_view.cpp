#include "5_ui/entry_list_view.h"

#include <QTimer>
#include <algorithm>

#include "5_ui/entry_list_model.h"

void EntryListView::dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                                const QList<int>& roles) {
  // Every state's mark has the same size, so these leave a row's size as it is.
  const bool same_size = !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](int role) {
    return role == Qt::DecorationRole || role == Qt::ToolTipRole || role == Qt::StatusTipRole ||
           role == Qt::WhatsThisRole || role == Qt::AccessibleTextRole ||
           role == Qt::AccessibleDescriptionRole || role == EntryListModel::kStateNameRole;
  });
  if (same_size)
    QAbstractItemView::dataChanged(top_left, bottom_right, roles);
  else
    QListView::dataChanged(top_left, bottom_right, roles);
}

void EntryListView::LayOutTopRowsFirst(int rows) {
  top_rows_ = std::max(1, rows);
  // Qt's batched layout lays out one batch when the list is laid out, and
  // the next ones later; the rest is laid out here at once after the paint.
  setLayoutMode(QListView::Batched);
  setBatchSize(top_rows_);
}

void EntryListView::LayOutEveryRow() {
  if (top_rows_ == 0) return;
  top_rows_ = 0;
  setLayoutMode(QListView::SinglePass);
  doItemsLayout();
}

void EntryListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // A row below the top ones has no place in the list yet.
  if (top_rows_ > 0 && index.row() >= top_rows_) LayOutEveryRow();
  QListView::scrollTo(index, hint);
}

QModelIndex EntryListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // Page Down, End and the like move by the places of rows further down.
  LayOutEveryRow();
  return QListView::moveCursor(action, modifiers);
}

void EntryListView::wheelEvent(QWheelEvent* event) {
  LayOutEveryRow();
  QListView::wheelEvent(event);
}

void EntryListView::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  if (top_rows_ == 0 || rest_scheduled_) return;
  rest_scheduled_ = true;
  // Once this paint has reached the screen.
  QTimer::singleShot(0, this, [this] {
    rest_scheduled_ = false;
    LayOutEveryRow();
  });
}
