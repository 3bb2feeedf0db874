#pragma once

#include <QDialog>

// The About window: the version, where to send bug reports, and that the
// program comes without warranty. Modal; its one button closes it.
class frmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit frmAbout(QWidget* parent = nullptr);
};
