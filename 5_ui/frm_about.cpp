/*
 * Builds a small modal dialog of three fixed texts and a Close button, all in the constructor.
 * Each control is a child of the dialog, which deletes it, and is placed by hand in twips, without
 * a layout. The dialog keeps no state; clicking the button accepts it.
 */
#include "5_ui/frm_about.h"

#include <QLabel>
#include <QPushButton>

#include "5_ui/message_box.h"
#include "5_ui/twips.h"

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(BlankTitle());
  setModal(true);
  // A twip is 1/1440 of an inch, so 4680 twips are 3.25 inches. The controls below use the same
  // unit and must fit inside this size.
  resize(TwipsToPixelsX(this, 4680), TwipsToPixelsY(this, 3195));

  auto* notice =
      new QLabel(tr("This program is free software under the GNU General Public License, "
                    "version 3 or later, and comes with ABSOLUTELY NO WARRANTY, to the extent "
                    "permitted by law. Keep a copy of every catalog you edit."),
                 this);
  notice->setObjectName(QStringLiteral("Label1"));
  // Without wrapping, the long notice would run on in one line and be cut at the label's width.
  notice->setWordWrap(true);
  notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetTwipsGeometry(notice, 120, 240, 4335, 1095);

  auto* bugs = new QLabel(tr("Report bugs on the project's issue tracker."), this);
  bugs->setObjectName(QStringLiteral("Label2"));
  bugs->setAlignment(Qt::AlignCenter);
  SetTwipsGeometry(bugs, 360, 1560, 4095, 375);

  auto* version = new QLabel(tr("ZE Rev ADE Dudoz  Uviver Ver0.01"), this);
  version->setObjectName(QStringLiteral("Label3"));
  version->setAlignment(Qt::AlignCenter);
  SetTwipsGeometry(version, 360, 2040, 4095, 375);

  auto* close = new QPushButton(tr("Close"), this);
  close->setObjectName(QStringLiteral("Command2"));
  SetTwipsGeometry(close, 1800, 2640, 855, 495);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  setTabOrder(notice, bugs);
  setTabOrder(bugs, close);
  setTabOrder(close, version);
  // The one control that takes the keyboard: Return or Space closes the window.
  close->setDefault(true);
  close->setFocus();
}
