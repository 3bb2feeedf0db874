/*
 * Converts between twips and pixels, and lays widgets out with the result. Each axis uses its own
 * DPI.
 */
#include "ui/twips.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwipsPerInch = 1440.0;
}

int TwipsToPixelsX(const QWidget* widget, double twips) {
  // At 96 DPI, 7275 twips give 7275 * 96 / 1440 = 485 pixels. Rounding loses the remainder: 100
  // twips become 7 pixels, which convert back to 105.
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

// Expects the widgets from left to right, as each is placed against the one before, already
// widened and moved. Labels and buttons grow to fit their text; nothing shrinks or moves left.
void FitRow(std::initializer_list<QWidget*> row, double gap_twips) {
  const QWidget* previous = nullptr;
  for (QWidget* widget : row) {
    if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)) {
      const int needed = widget->sizeHint().width();
      if (needed > widget->width()) widget->resize(needed, widget->height());
    }
    if (previous) {
      // With 60 twips at 96 DPI the gap is 4 pixels: after a widget at 10 and 50 wide, one at 60
      // moves to 64, while one at 70 stays.
      const int least_x = previous->x() + previous->width() + TwipsToPixelsX(widget, gap_twips);
      if (widget->x() < least_x) widget->move(least_x, widget->y());
    }
    previous = widget;
  }
}
