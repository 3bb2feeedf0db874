/*
 * Converts between twips and pixels at a widget's logical DPI, and lays out controls on that
 * basis. SetTwipsGeometry goes through the rounding converters, while FitRow works on the pixel
 * geometry already set, so it has to run after the widgets are placed.
 */
#include "5_ui/twips.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwipsPerInch = 1440.0;
}

int TwipsToPixelsX(const QWidget* widget, double twips) {
  // At 96 DPI, 100 twips are 6.67 pixels and round to 7; converting 7 back gives 105, so a round
  // trip is not exact.
  return static_cast<int>(std::lround(twips * widget->logicalDpiX() / kTwipsPerInch));
}
int TwipsToPixelsY(const QWidget* widget, double twips) {
  return static_cast<int>(std::lround(twips * widget->logicalDpiY() / kTwipsPerInch));
}
double PixelsToTwipsX(const QWidget* widget, int pixels) {
  return pixels * kTwipsPerInch / widget->logicalDpiX();
}
double PixelsToTwipsY(const QWidget* widget, int pixels) {
  return pixels * kTwipsPerInch / widget->logicalDpiY();
}

void SetTwipsGeometry(QWidget* widget, double left, double top, double width, double height) {
  widget->setGeometry(TwipsToPixelsX(widget, left), TwipsToPixelsY(widget, top),
                      std::max(0, TwipsToPixelsX(widget, width)),
                      std::max(0, TwipsToPixelsY(widget, height)));
}

int ButtonCaptionWidth(const QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  const QStyle* style = button->style();
  int width = button->fontMetrics().horizontalAdvance(button->text()) +
              style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
              2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
  const auto* push = qobject_cast<const QPushButton*>(button);
  // The style draws its default-button frame around auto-default buttons too, so both kinds need
  // that room on each side.
  if (push && (push->autoDefault() || push->isDefault()))
    width += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, button);
  return width;
}

void FitRow(std::initializer_list<QWidget*> row, double gap_twips) {
  const QWidget* previous = nullptr;
  for (QWidget* widget : row) {
    int needed = 0;
    if (auto* push = qobject_cast<QPushButton*>(widget))
      needed = ButtonCaptionWidth(push);
    else if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget))
      needed = widget->sizeHint().width();
    // Widgets only grow here: one wider than its caption keeps its width, and other kinds of
    // widget, with 0 needed, are never resized.
    if (needed > widget->width()) widget->resize(needed, widget->height());
    if (previous) {
      const int least_x = previous->x() + previous->width() + TwipsToPixelsX(widget, gap_twips);
      if (widget->x() < least_x) widget->move(least_x, widget->y());
    }
    previous = widget;
  }
  if (!previous || !previous->parentWidget()) return;
  const QRect room = previous->parentWidget()->contentsRect();
  const int first_x = (*row.begin())->x();
  // If the row ends 20 pixels past the right edge and starts 8 from the left, it moves 8 and still
  // overhangs by 12. QRect::right() is the last pixel inside, hence the + 1.
  const int shift =
      std::min(previous->x() + previous->width() - (room.right() + 1), first_x - room.left());
  if (shift <= 0) return;
  for (QWidget* widget : row) widget->move(widget->x() - shift, widget->y());
}
