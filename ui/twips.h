#pragma once

class QWidget;

// Window layouts are designed in twips, 1440 to the inch, so that they keep
// their proportions at any screen resolution. These convert with the logical
// DPI of the screen `widget` is on.

// Pixels for `twips` horizontally (x) or vertically (y), rounded.
int TwipsToPixelsX(const QWidget* widget, double twips);
int TwipsToPixelsY(const QWidget* widget, double twips);
// Twips for `pixels` horizontally (x) or vertically (y).
double PixelsToTwipsX(const QWidget* widget, int pixels);
double PixelsToTwipsY(const QWidget* widget, int pixels);

// Places `widget` at a position and size given in twips. A negative width or
// height is taken as zero.
void SetTwipsGeometry(QWidget* widget, double left, double top, double width, double height);
