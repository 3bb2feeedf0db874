#include "5_ui/later_extension_icon.h"

#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

LaterExtensionIconStyle::LaterExtensionIconStyle() = default;

QIcon LaterExtensionIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                            const QWidget* widget) const {
  // Only the overflow buttons of bars ask for these arrows; a tool bar's
  // button asks without naming itself.
  if (later_ &&
      (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton))
    return QIcon();
  return QProxyStyle::standardIcon(icon, option, widget);
}

void LaterExtensionIconStyle::GiveOverflowButtonsTheirIcon(QWidget& window) {
  later_ = false;
  for (QMenuBar* bar : window.findChildren<QMenuBar*>()) {
    // Qt's own name for the button it puts at the end of a menu bar.
    for (QToolButton* button : bar->findChildren<QToolButton*>(
             QStringLiteral("qt_menubar_ext_button"), Qt::FindDirectChildrenOnly))
      if (button->icon().isNull())
        button->setIcon(standardIcon(SP_ToolBarHorizontalExtensionButton, nullptr, bar));
  }
  for (QToolBar* bar : window.findChildren<QToolBar*>()) {
    const StandardPixmap arrow = bar->orientation() == Qt::Horizontal
                                     ? SP_ToolBarHorizontalExtensionButton
                                     : SP_ToolBarVerticalExtensionButton;
    for (QToolButton* button : bar->findChildren<QToolButton*>(
             QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly))
      if (button->icon().isNull()) button->setIcon(standardIcon(arrow, nullptr, bar));
  }
}
