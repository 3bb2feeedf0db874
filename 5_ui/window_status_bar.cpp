#include "5_ui/window_status_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

namespace {

// QStatusBar draws its message from 6 pixels in from the edge to 2 pixels
// before the first permanent widget.
constexpr int kMessageInset = 6 + 2;

}  // namespace

WindowStatusBar::WindowStatusBar(QLabel* counts, QWidget* parent)
    : QStatusBar(parent), counts_(counts) {
  addPermanentWidget(counts_);
  connect(this, &QStatusBar::messageChanged, this, &WindowStatusBar::Fit);
}

void WindowStatusBar::SetCounts(const QStringList& forms) {
  forms_ = forms;
  counts_->setToolTip(forms_.value(0));
  Fit();
}

bool WindowStatusBar::event(QEvent* event) {
  const bool handled = QStatusBar::event(event);
  // Another permanent widget shown or hidden moves the counts.
  if (event->type() == QEvent::LayoutRequest) Fit();
  return handled;
}

void WindowStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  Fit();
}

void WindowStatusBar::Fit() {
  if (forms_.isEmpty()) return;
  const QString message = currentMessage();
  // The counts' outer edge stays where it is whatever their width: the
  // message may take everything between the bar's edge and their inner one.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const int outer = rtl ? counts_->x() : counts_->x() + counts_->width();
  const int span = rtl ? width() - outer - 6 : outer;
  const int room =
      message.isEmpty() ? span : span - kMessageInset - fontMetrics().horizontalAdvance(message);
  const QFontMetrics metrics = counts_->fontMetrics();
  const int margins = counts_->contentsMargins().left() + counts_->contentsMargins().right();
  QString shown;
  for (const QString& form : forms_) {
    if (metrics.horizontalAdvance(form) + margins <= room) {
      shown = form;
      break;
    }
  }
  if (shown.isNull())
    shown = metrics.elidedText(forms_.last(), Qt::ElideRight, std::max(0, room - margins));
  counts_->setText(shown);
}
