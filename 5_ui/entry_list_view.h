#pragma once

#include <QListView>

// The view of the entry list (EntryListModel). A change of a row's mark, state
// name or tooltip redraws that row alone: QListView would lay every row out
// again on any change of data, which at a hundred thousand rows costs tens of
// milliseconds each time a translation is stored or a flag turned. A change
// that may alter a row's size (its text or its font) is laid out as
// QListView does.
//
// At start-up the list can lay out the rows that fill it first and the rest
// once it has painted (LayOutTopRowsFirst), so that the window's first sight
// of a large catalog does not wait for the measuring of every row.
class EntryListView : public QListView {
  Q_OBJECT

 public:
  using QListView::QListView;

  // At the next layout, only the top `rows` rows are laid out; every other
  // row is laid out once the list has painted, or at once when something
  // needs a row below them: a key, the wheel, a row to be shown (scrollTo).
  // `rows` should more than fill the list, so that its scroll bars show as
  // they will. Later layouts lay out every row again, as before.
  void LayOutTopRowsFirst(int rows);
  // Lays out every row now when only the top ones are; otherwise nothing.
  void LayOutEveryRow();
  // Whether only the top rows are laid out, or are to be.
  bool TopRowsOnly() const { return top_rows_ > 0; }

  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 protected:
  void dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                   const QList<int>& roles) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The rows laid out first; 0 when every row is laid out.
  int top_rows_ = 0;
  bool rest_scheduled_ = false;
};
