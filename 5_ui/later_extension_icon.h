#pragma once

#include <QProxyStyle>

// The application's style, which leaves the overflow buttons of menu bars and
// tool bars without their arrow until GiveOverflowButtonsTheirIcon() runs: a
// button is hidden unless the window is too narrow for its bar, and loading
// its pictures as each bar is made held up the window's first sight.
class LaterExtensionIconStyle : public QProxyStyle {
  Q_OBJECT

 public:
  // Wraps the platform's default style.
  LaterExtensionIconStyle();

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                     const QWidget* widget) const override;

  // From now on gives every icon, and gives the overflow buttons of
  // `window`'s menu bars and tool bars the arrow they were made without.
  void GiveOverflowButtonsTheirIcon(QWidget& window);

 private:
  bool later_ = true;
};
