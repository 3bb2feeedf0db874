#include "ui/find_bar.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

FindBar::FindBar(QWidget* parent) : QToolBar(parent) {
  setObjectName(QStringLiteral("FFind"));
  setWindowTitle(tr("Find"));
  setMovable(false);
  setFloatable(false);
  // Always there: the window was sized with it, so hiding it would not give
  // the space back to the design's controls.
  toggleViewAction()->setVisible(false);

  auto* caption = new QLabel(tr("Find:"), this);
  caption->setObjectName(QStringLiteral("LFind"));
  caption->setContentsMargins(4, 0, 4, 0);
  addWidget(caption);
  T_Find = new QLineEdit(this);
  T_Find->setObjectName(QStringLiteral("T_Find"));
  T_Find->setClearButtonEnabled(true);
  // Find... puts the keyboard here; Tab keeps to the design's own order.
  T_Find->setFocusPolicy(Qt::ClickFocus);
  T_Find->setToolTip(
      tr("Finds the text in the msgid, the translation, the references and the "
         "comments, ignoring letter case"));
  addWidget(T_Find);
  connect(T_Find, &QLineEdit::returnPressed, this, &FindBar::FindNextRequested);
}

QString FindBar::Text() const { return T_Find->text(); }

void FindBar::Focus() {
  show();
  T_Find->setFocus(Qt::ShortcutFocusReason);
  T_Find->selectAll();
}
