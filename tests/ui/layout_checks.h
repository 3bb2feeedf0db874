#pragma once

#include <string>
#include <vector>

class QTabBar;
class QWidget;

// Checks of what a window shows, shared by the window tests. Each returns one
// line per fault, naming the control and its sizes, so that an empty result
// means the window is right and a failure prints what is wrong.

// Every caption of `window` (labels, push buttons and check boxes) that does
// not fit the room its control gives it: a label's text on one line (or, word
// wrapped, in its height), a button's text inside the style's contents rectangle.
std::vector<std::string> ClippedCaptions(QWidget* window);

// Every named control of `window` that is hidden (but for the plural form tabs
// TPlural, which show only for a plural entry), that does not lie wholly
// inside the contents of the frame holding it (inside the frame's border), or
// that passes the window's client area (a main window's central widget).
// A borderless frame shows only its controls, so only they count for it; the
// controls named in `as_wide_as_outer` are as wide as the window's outer
// width and may pass the client's right edge by the window's border.
// Every tab of `tabs` that does not show whole: outside the bar, narrower than
// its label, or behind the scroll buttons, which show only when the tabs do
// not fit.
std::vector<std::string> TabsNotShownWhole(const QTabBar* tabs);

std::vector<std::string> ControlsOutOfPlace(QWidget* window,
                                            const std::vector<std::string>& as_wide_as_outer = {});
