#include "5_ui/plural_tabs.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabBar>

PluralTabs::PluralTabs(QPlainTextEdit* box, std::function<void(int)> changed)
    : QObject(box),
      box_(box),
      bar_(new QTabBar(box->parentWidget())),
      design_(box->geometry()),
      changed_(std::move(changed)) {
  bar_->setObjectName(QStringLiteral("TPlural"));
  // The labels are numbers: they read left to right whatever the catalog's
  // writing direction, or "1, 21, 31" would come out as "31 ,21 ,1".
  bar_->setLayoutDirection(Qt::LeftToRight);
  bar_->setExpanding(false);
  bar_->setElideMode(Qt::ElideNone);
  bar_->setUsesScrollButtons(true);
  bar_->setDrawBase(false);
  bar_->setFocusPolicy(Qt::NoFocus);
  // Its style sheet is given when it first shows (Show).
  bar_->hide();
  // The keys live on the frame, which always shows, and do nothing without
  // tabs; they work wherever the focus is in the window.
  const auto add_key = [this](const char* name, QKeySequence key, int step) {
    auto* action = new QAction(box_->parentWidget());
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    box_->parentWidget()->addAction(action);
    connect(action, &QAction::triggered, this, [this, step] { Step(step); });
  };
  add_key("TPluralNextKey", QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
  add_key("TPluralPrevKey", QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
  connect(bar_, &QTabBar::currentChanged, this, [this](int form) {
    if (form >= 0) changed_(form);
  });
}

void PluralTabs::Show(const ShownEntry& entry, const EditingSession& session) {
  const QSignalBlocker quiet(bar_);
  if (entry.forms <= 0) {
    Place(false);
    return;
  }
  if (bar_->styleSheet().isEmpty()) {
    // Six forms of Arabic with labels such as "100, 101, 102, 200, 201…" must
    // fit over the box: the tabs keep only a little room around their text.
    // Given here rather than when the window is built, whose first sight
    // would wait for Qt to style the hidden bar.
    bar_->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 2px 4px; margin-right: 1px; border: 1px solid palette(mid);"
        " border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px;"
        " background: palette(button); color: palette(button-text); }"
        "QTabBar::tab:selected { background: palette(base); color: palette(text); }"
        "QTabBar::tab:!selected { margin-top: 2px; }"));
  }
  while (bar_->count() > entry.forms) bar_->removeTab(bar_->count() - 1);
  while (bar_->count() < entry.forms) bar_->addTab(QString());
  for (int form = 0; form < entry.forms; ++form) {
    const QString numbers = session.FormLabel(form);
    bar_->setTabText(form, numbers.isEmpty() ? tr("Form %1").arg(form) : numbers);
    bar_->setTabToolTip(form, numbers.isEmpty()
                                  ? tr("msgstr[%1]").arg(form)
                                  : tr("msgstr[%1], for n = %2").arg(form).arg(numbers));
  }
  bar_->setCurrentIndex(entry.form);
  Fit();
  Place(true);
}

void PluralTabs::Select(int form) {
  const QSignalBlocker quiet(bar_);
  bar_->setCurrentIndex(form);
}

void PluralTabs::Step(int step) {
  const int form = bar_->currentIndex() + step;
  if (bar_->isHidden() || form < 0 || form >= bar_->count()) return;
  bar_->setCurrentIndex(form);
}

void PluralTabs::Fit() {
  // The labels' font shrinks, down to a size still easy to read, until every
  // tab fits; past that the bar scrolls.
  QFont font = box_->font();
  const qreal normal = font.pointSizeF();
  for (qreal scale = 1.0; scale >= 0.8; scale -= 0.05) {
    if (normal > 0) font.setPointSizeF(normal * scale);
    bar_->setFont(font);
    if (bar_->sizeHint().width() <= design_.width() || normal <= 0) break;
  }
}

void PluralTabs::Place(bool shown) {
  if (!shown) {
    bar_->hide();
    box_->setGeometry(design_);
    return;
  }
  const int height = std::min(bar_->sizeHint().height(), design_.height() / 2);
  bar_->setGeometry(design_.x(), design_.y(), design_.width(), height);
  box_->setGeometry(design_.x(), design_.y() + height, design_.width(), design_.height() - height);
  bar_->show();
}
