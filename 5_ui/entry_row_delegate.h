#pragma once

#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <QSize>
#include <QStyledItemDelegate>
#include <array>

// Draws a row of the entry list (EntryListModel): the state's mark, the
// entry's reference lines, and under them, lighter, its source line (its
// msgctxt and the first line of its msgid), so that entries of the same
// references, or of the same msgid in different contexts, can be told apart.
// A row without reference lines shows its source line alone, in italics.
//
// A row is laid out by its shown part (ShownRowText), so that a row of a
// million reference lines costs what one of twelve does; and it is measured
// without laying its text out, so that a list of a hundred thousand rows is
// measured in a few milliseconds. A line wider than the row is cut with "…";
// the source line never widens the list.
class EntryRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit EntryRowDelegate(QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The shown part of the row's text (ShownRowText), which is all the row
  // draws of it.
  QString displayText(const QVariant& value, const QLocale& locale) const override;

 private:
  // What measuring a row needs of the font and the style, worked out once
  // for each font.
  struct Metrics {
    QFont font;
    QSize decoration;
    // A row of one line of no width, the height of one of two lines, and
    // what each further line adds.
    QSize one_line;
    int two_lines = 0;
    int line_step = 0;
    // The widths of the printable ASCII characters; the others are measured
    // when first met.
    std::array<int, 128> ascii_advance{};
    QHash<char16_t, int> other_advance;
  };
  Metrics& MetricsFor(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  static int LineWidth(Metrics& metrics, QStringView line);
  static bool MeasureAscii(const Metrics& metrics, QByteArrayView bytes, int* widest, int* lines);

  mutable Metrics metrics_;
  mutable bool measured_ = false;
};
