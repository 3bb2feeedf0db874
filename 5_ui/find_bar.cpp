#include "5_ui/find_bar.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace {

// A grey cross in a circle, drawn rather than looked up.
QIcon ClearIcon() {
  constexpr int kSize = 16;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x80, 0x80, 0x80));
  painter.drawEllipse(QRectF(2, 2, 12, 12));
  painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
  painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
  return QIcon(pixmap);
}

}  // namespace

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
  // A clear button of its own: the line edit's would look its icon up in the
  // icon themes, a third of the window's construction.
  auto* clear = new QAction(ClearIcon(), QString(), T_Find);
  clear->setToolTip(tr("Clear"));
  clear->setObjectName(QStringLiteral("T_FindClear"));
  T_Find->addAction(clear, QLineEdit::TrailingPosition);
  // Hidden once added: the line edit hides its button when told of the change.
  clear->setVisible(false);
  connect(clear, &QAction::triggered, T_Find, &QLineEdit::clear);
  connect(T_Find, &QLineEdit::textChanged, clear,
          [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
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
