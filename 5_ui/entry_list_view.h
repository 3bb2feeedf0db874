#pragma once

#include <QListView>

// The view of the entry list (EntryListModel). A change of a row's mark, state
// name or tooltip redraws that row alone: QListView would lay every row out
// again on any change of data, which at a hundred thousand rows costs tens of
// milliseconds each time a translation is stored or a flag turned. A change
// that may alter a row's size (its text or its font) is laid out as
// QListView does.
class EntryListView : public QListView {
  Q_OBJECT

 public:
  using QListView::QListView;

 protected:
  void dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                   const QList<int>& roles) override;
};
