/*
 * Measures a laid-out window with Qt's own geometry and font metrics and turns each mismatch into
 * a line of text. The three public checks are independent and keep no state, so they can run in
 * any order. They judge the geometry of the moment, so a caller that has just resized the window
 * must let the layout run first. ControlsOutOfPlace relies on the local helpers to decide which
 * widgets count and which rectangle stands for each.
 */
#include "tests/ui/layout_checks.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <algorithm>

namespace {

// Position then size: a rectangle at x 120, y 40, 300 wide and 20 high reads "120,40 300x20".
std::string Describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// Qt names its internal helper widgets with a "qt_" prefix. A widget without an object name is
// skipped too, so a new control is checked only once it has a name.
bool IsControl(const QWidget* widget) {
  const QString name = widget->objectName();
  return !name.isEmpty() && !name.startsWith(QStringLiteral("qt_"));
}

// A frame without a border or background shows only its controls.
QRect ShownPart(const QWidget* widget) {
  const auto* frame = qobject_cast<const QFrame*>(widget);
  // childrenRect() is in the frame's own coordinates, so it is moved by the frame's position to
  // match geometry(), which is in the parent's. A frame without children has no such rectangle and
  // falls back to its geometry.
  if (frame && frame->frameShape() == QFrame::NoFrame && !frame->autoFillBackground() &&
      !frame->children().isEmpty())
    return frame->childrenRect().translated(frame->pos());
  return widget->geometry();
}

// True for a hidden control that shows only while it is needed: the tabs of
// a plural entry's forms, and their scroll buttons, which show only when the
// tabs do not fit.
bool HiddenOnDemand(const QWidget* control, const QWidget* window) {
  // The walk starts at the control itself, so it covers both TPlural and whatever lies inside it.
  // While they are shown this returns false, and they are checked like other controls.
  for (const QWidget* w = control; w != nullptr && w != window; w = w->parentWidget())
    if (w->objectName() == QStringLiteral("TPlural")) return !control->isVisibleTo(window);
  return false;
}

}  // namespace

std::vector<std::string> ClippedCaptions(QWidget* window) {
  std::vector<std::string> clipped;
  for (auto* label : window->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    const QRect room = label->contentsRect();
    const QFontMetrics metrics = label->fontMetrics();
    const bool fits = label->wordWrap()
                          ? label->heightForWidth(room.width()) <= room.height()
                          : metrics.horizontalAdvance(label->text()) <= room.width() &&
                                metrics.height() <= room.height();
    // For a word-wrapped label the message still gives the text's width on one line and the height
    // of one line, not the wrapped height that failed.
    if (!fits)
      clipped.push_back(label->objectName().toStdString() + " \"" + label->text().toStdString() +
                        "\" needs " + std::to_string(metrics.horizontalAdvance(label->text())) +
                        " by " + std::to_string(metrics.height()) + " px, has " +
                        std::to_string(room.width()) + " by " + std::to_string(room.height()));
  }
  for (auto* button : window->findChildren<QAbstractButton*>()) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // Any button that is not a check box is measured as a push button.
    const QStyle::SubElement contents = qobject_cast<QCheckBox*>(button)
                                            ? QStyle::SE_CheckBoxContents
                                            : QStyle::SE_PushButtonContents;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    const int needs = button->fontMetrics().horizontalAdvance(button->text());
    if (needs > room.width())
      clipped.push_back(button->objectName().toStdString() + " \"" + button->text().toStdString() +
                        "\" needs " + std::to_string(needs) + " px, has " +
                        std::to_string(room.width()));
  }
  return clipped;
}

std::vector<std::string> TabsNotShownWhole(const QTabBar* tabs) {
  std::vector<std::string> faults;
  // The scroll buttons are child widgets of the bar. isVisibleTo() ignores whether the bar itself
  // is on screen.
  for (const QWidget* scroll : tabs->findChildren<QWidget*>())
    if (scroll->isVisibleTo(tabs)) faults.push_back(scroll->objectName().toStdString() + " shows");
  for (int tab = 0; tab < tabs->count(); ++tab) {
    const QRect room = tabs->tabRect(tab);
    const int needs = tabs->fontMetrics().horizontalAdvance(tabs->tabText(tab));
    if (!tabs->rect().contains(room) || room.width() < needs)
      faults.push_back("tab " + std::to_string(tab) + " \"" + tabs->tabText(tab).toStdString() +
                       "\" at " + Describe(room) + " needs " + std::to_string(needs) +
                       " px in a bar of " + Describe(tabs->rect()));
  }
  return faults;
}

std::vector<std::string> ControlsOutOfPlace(QWidget* window,
                                            const std::vector<std::string>& as_wide_as_outer) {
  auto* main = qobject_cast<QMainWindow*>(window);
  QWidget* client = main && main->centralWidget() ? main->centralWidget() : window;
  // Both side borders together: an 808 px frame around an 800 px window gives 8.
  const int border = window->frameGeometry().width() - window->width();
  std::vector<std::string> faults;
  for (QWidget* control : client->findChildren<QWidget*>()) {
    // Child windows are left out because their position is not relative to the client area.
    // HiddenOnDemand must come before the visibility check below, which would report those tabs as
    // hidden.
    if (!IsControl(control) || control->isWindow() || HiddenOnDemand(control, window)) continue;
    const std::string name = control->objectName().toStdString();
    if (!control->isVisibleTo(window)) {
      faults.push_back(name + " is hidden");
      continue;
    }
    QWidget* holder = control->parentWidget();
    const auto* frame = qobject_cast<const QFrame*>(holder);
    // Both rectangles are in the holder's coordinates, so they compare directly. Only the
    // immediate parent is tested.
    if (holder != client && frame && IsControl(holder) &&
        !frame->contentsRect().contains(control->geometry()))
      faults.push_back(name + " at " + Describe(control->geometry()) + " passes its frame " +
                       holder->objectName().toStdString() + "'s contents " +
                       Describe(frame->contentsRect()));
    QRect room = client->rect();
    // setWidth() keeps the left edge, so the extra room is on the right only: a client 800 px wide
    // with a border of 8 allows 808.
    if (std::find(as_wide_as_outer.begin(), as_wide_as_outer.end(), name) != as_wide_as_outer.end())
      room.setWidth(room.width() + std::max(0, border));
    // ShownPart answers in the holder's coordinates; mapTo() brings that to the client's, however
    // deeply the control is nested.
    const QRect shown = ShownPart(control).translated(holder->mapTo(client, QPoint(0, 0)));
    if (!room.contains(shown))
      faults.push_back(name + " at " + Describe(shown) + " passes the client area " +
                       Describe(room));
  }
  return faults;
}
