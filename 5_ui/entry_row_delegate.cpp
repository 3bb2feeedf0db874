#include "5_ui/entry_row_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <optional>
#include <string_view>

#include "5_ui/entry_list_model.h"
#include "5_ui/shown_text.h"

namespace {

// The printable ASCII characters, whose widths are kept in a table.
constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kLastPrintable = 0x7e;

QStyle* StyleOf(const QStyleOptionViewItem& option) {
  return option.widget ? option.widget->style() : QApplication::style();
}

// `share` of the way from `from` to `to`.
QColor Mix(const QColor& from, const QColor& to, double share) {
  auto mix = [share](int a, int b) { return static_cast<int>(a + (b - a) * share + 0.5); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                mix(from.blue(), to.blue()));
}

// The lines a row shows of `text` (lines joined by LF), as ShownRowText cuts
// them, handed to `each` one by one; reads no more of `text` than it shows.
template <typename Each>
void ForEachShownLine(QStringView text, Each each) {
  qsizetype start = 0;
  for (int line = 0; line < kRowLines; ++line) {
    const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    const qsizetype length = (end < 0 ? text.size() : end) - start;
    each(text.mid(start, std::min(length, kRowLineLength + 1)));
    if (end < 0) return;
    start = end + 1;
  }
  each(QStringView(u"\u2026"));
}

}  // namespace

EntryRowDelegate::EntryRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

EntryRowDelegate::Metrics& EntryRowDelegate::MetricsFor(const QStyleOptionViewItem& option,
                                                        const QModelIndex& index) const {
  if (measured_ && metrics_.font == option.font && metrics_.decoration == option.decorationSize)
    return metrics_;
  metrics_ = Metrics();
  metrics_.font = option.font;
  metrics_.decoration = option.decorationSize;
  // The style's own measure of a row with a mark and one line, and with two,
  // so that rows stand as high as the style makes them.
  QStyleOptionViewItem row = option;
  row.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
  // Every row's mark is drawn at the size of this one's, as the style draws it.
  row.icon = index.data(Qt::DecorationRole).value<QIcon>();
  row.decorationSize = row.icon.actualSize(option.decorationSize);
  auto measure = [&](const QString& text) {
    row.text = text;
    return StyleOf(option)->sizeFromContents(QStyle::CT_ItemViewItem, &row, QSize(), option.widget);
  };
  const QFontMetrics font(option.font);
  // The mark may make a row of one line higher than the line; from two lines
  // on, each line adds the same.
  const QSize one = measure(QStringLiteral("X"));
  const QSize two = measure(QStringLiteral("X\u2028X"));
  const QSize three = measure(QStringLiteral("X\u2028X\u2028X"));
  metrics_.one_line = QSize(one.width() - font.horizontalAdvance(QLatin1Char('X')), one.height());
  metrics_.two_lines = two.height();
  metrics_.line_step = three.height() - two.height();
  // Only the printable characters: the font has no glyph for a control
  // character, and asking its width looks through the fallback fonts, some
  // milliseconds for the 33 of them before the list first shows.
  for (char16_t c = kFirstPrintable; c <= kLastPrintable; ++c)
    metrics_.ascii_advance[c] = font.horizontalAdvance(QChar(c));
  measured_ = true;
  return metrics_;
}

int EntryRowDelegate::LineWidth(Metrics& metrics, QStringView line) {
  int width = 0;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const char16_t c = line[i].unicode();
    if (c >= kFirstPrintable && c <= kLastPrintable) {
      width += metrics.ascii_advance[c];
      continue;
    }
    if (line[i].isSurrogate()) {
      // A character beyond the first plane is measured whole, at its first
      // half; too rare in references to keep.
      if (line[i].isHighSurrogate() && i + 1 < line.size())
        width += QFontMetrics(metrics.font).horizontalAdvance(line.mid(i, 2).toString());
      continue;
    }
    auto known = metrics.other_advance.constFind(c);
    if (known == metrics.other_advance.cend())
      known =
          metrics.other_advance.insert(c, QFontMetrics(metrics.font).horizontalAdvance(QChar(c)));
    width += *known;
  }
  return width;
}

// The widest of the lines a row shows of `bytes` (lines joined by CR LF) and
// how many there are, when every byte is a printable ASCII character, CR or
// LF; false otherwise.
bool EntryRowDelegate::MeasureAscii(const Metrics& metrics, QByteArrayView bytes, int* widest,
                                    int* lines) {
  int line_width = 0;
  qsizetype line_length = 0;
  *widest = 0;
  *lines = 1;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      *widest = std::max(*widest, line_width);
      if (*lines == kRowLines) {
        // The mark of the lines left out.
        ++*lines;
        return true;
      }
      ++*lines;
      line_width = 0;
      line_length = 0;
      ++i;
      continue;
    }
    if (c < kFirstPrintable || c > kLastPrintable) return false;
    if (++line_length <= kRowLineLength) line_width += metrics.ascii_advance[c];
  }
  *widest = std::max(*widest, line_width);
  return true;
}

QSize EntryRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  Metrics& metrics = MetricsFor(option, index);
  // The reference lines, then the source line, which is cut to the row. Most
  // references are ASCII, and are measured without being decoded.
  int lines = 0;
  int widest = 0;
  // Straight from our own model: a QVariant and a QByteArray for each of a
  // hundred thousand rows would cost more than measuring them.
  std::optional<std::string_view> direct;
  QByteArray held;
  if (const auto* entries = qobject_cast<const EntryListModel*>(index.model())) {
    direct = entries->ReferenceBytes(index.row());
  } else if (const QVariant bytes = index.data(EntryListModel::kReferenceBytesRole);
             bytes.isValid()) {
    held = bytes.toByteArray();
    direct = std::string_view(held.constData(), static_cast<std::size_t>(held.size()));
  }
  // Nothing but spaces is no reference, as the model counts lines.
  if (direct && std::all_of(direct->begin(), direct->end(), [](char c) { return c == ' '; }))
    return metrics.one_line;
  if (!direct ||
      !MeasureAscii(metrics, QByteArrayView(direct->data(), direct->size()), &widest, &lines)) {
    if (index.data(EntryListModel::kReferenceLinesRole).toInt() == 0) return metrics.one_line;
    lines = 0;
    widest = 0;
    ForEachShownLine(index.data(Qt::DisplayRole).toString(), [&](QStringView line) {
      ++lines;
      widest = std::max(widest, LineWidth(metrics, line));
    });
  }
  ++lines;
  // Measured without kerning: a little room to spare.
  const int spare = metrics.ascii_advance['x'];
  return QSize(
      metrics.one_line.width() + widest + spare,
      std::max(metrics.one_line.height(), metrics.two_lines + (lines - 2) * metrics.line_step));
}

QString EntryRowDelegate::displayText(const QVariant& value, const QLocale& locale) const {
  // The style's copy of the whole text, its line breaks made line
  // separators, would cost on every paint as much as the text is long.
  return QStyledItemDelegate::displayText(ShownRowText(value.toString()), locale);
}

void EntryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem row = option;
  initStyleOption(&row, index);
  const bool referenced = index.data(EntryListModel::kReferenceLinesRole).toInt() > 0;
  // The text as the model gives it: the style's copy has its line breaks
  // turned into line separators.
  const QString text = index.data(Qt::DisplayRole).toString();
  const QStringList lines =
      referenced ? ShownRowText(text).split(QLatin1Char('\n')) : QStringList{text};
  const QString source =
      referenced ? index.data(EntryListModel::kSourceLineRole).toString() : QString();

  // The style draws the background, the selection, the mark and the focus;
  // the lines are drawn here, in the room it leaves for text.
  QStyle* style = StyleOf(row);
  row.text = QStringLiteral("X");
  QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &row, row.widget);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, row.widget) + 1;
  room.adjust(margin, 0, -margin, 0);
  room.setTop(option.rect.top());
  room.setBottom(option.rect.bottom());
  row.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &row, painter, row.widget);

  const QPalette::ColorGroup group = !(row.state & QStyle::State_Enabled)  ? QPalette::Disabled
                                     : !(row.state & QStyle::State_Active) ? QPalette::Inactive
                                                                           : QPalette::Normal;
  const bool selected = row.state & QStyle::State_Selected;
  const QColor ink =
      row.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
  const QColor paper = row.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);

  QFont font = row.font;
  font.setItalic(!referenced);
  const QFontMetrics metrics(font);
  const int step = metrics.lineSpacing();
  const int count = static_cast<int>(lines.size()) + (source.isEmpty() ? 0 : 1);
  int top = room.top() + std::max(0, (room.height() - count * step) / 2);

  painter->save();
  painter->setClipRect(option.rect);
  painter->setFont(font);
  painter->setPen(ink);
  auto draw = [&](const QString& line) {
    const QRect at(room.left(), top, room.width(), step);
    painter->drawText(at, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(line, Qt::ElideRight, room.width()));
    top += step;
  };
  for (const QString& line : lines) draw(line);
  if (!source.isEmpty()) {
    painter->setPen(Mix(ink, paper, 0.35));
    draw(source);
  }
  painter->restore();
}
