#pragma once

#include <QObject>
#include <QRect>
#include <functional>

#include "4_session/editing_session.h"

class QPlainTextEdit;
class QTabBar;

// The tab bar TPlural over the translation box: one tab per form of the
// plural entry shown, labelled with the numbers that select the form, hidden
// for every other entry. While it shows it takes its room from the top of the
// box, so that both stay where the box stood.
class PluralTabs : public QObject {
 public:
  // Makes TPlural in the box's parent, hidden, and the keys Ctrl+PgDown and
  // Ctrl+PgUp, which move to the next and previous form while it shows.
  // `changed` is called with the form the translator picked, by a click or a
  // key, never for a selection made by Show or Select.
  PluralTabs(QPlainTextEdit* box, std::function<void(int)> changed);

  QTabBar* bar() const { return bar_; }

  // Shows a tab per form of `entry`, its form selected, when it is plural;
  // hides TPlural for any other entry. Labels come from `session`.
  void Show(const ShownEntry& entry, const EditingSession& session);
  // Selects `form` without calling `changed`, as when a change of form was
  // called off.
  void Select(int form);
  // Moves to the next form (`step` 1) or the previous one (-1), if there is
  // one, as a click on its tab would.
  void Step(int step);

 private:
  void Fit();
  void Place(bool shown);

  QPlainTextEdit* box_;
  QTabBar* bar_;
  QRect design_;  // the box's own place, without the tabs
  std::function<void(int)> changed_;
};
