#pragma once

#include <QStatusBar>
#include <QStringList>

class QLabel;

// The main window's status bar: the message on the left, and on the right
// the entry counts (`counts`, a permanent widget) and any other permanent
// widget added after them. The message is read whole wherever the bar is
// wide enough for it: the counts give way, first to a shorter form, then cut
// with an ellipsis; their tooltip always holds them whole, as the bar's own
// holds the message.
class WindowStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  // Makes the bar with `counts` as its first permanent widget.
  WindowStatusBar(QLabel* counts, QWidget* parent);

  // Shows the counts in the first of `forms` (longest first, shorter ones
  // saying the same) that leaves the message room, or the last cut to fit.
  void SetCounts(const QStringList& forms);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();

  QLabel* counts_;
  QStringList forms_;
};
