#pragma once

#include <initializer_list>

class QAbstractButton;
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

// The width a push button needs to show its caption uncut: the font's width
// of the text plus the style's frame and margins, without the style's least
// button width, so that a "<" button stays as narrow as its design.
int ButtonCaptionWidth(const QAbstractButton* button);

// Makes each widget of a row, left to right, at least as wide as its caption
// needs (labels and buttons), and moves each one right as far as it takes to
// keep `gap_twips` clear of the one before. Captions are never cut and
// neighbours never overlap, whatever the font. A row that would then pass the
// right edge of its parent's contents moves left as a whole, as far as the
// contents' left edge allows, so that it stays inside its frame.
void FitRow(std::initializer_list<QWidget*> row, double gap_twips = 60);
