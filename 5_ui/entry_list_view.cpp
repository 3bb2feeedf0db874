#include "5_ui/entry_list_view.h"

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
