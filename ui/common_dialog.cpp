/*
 * Asks for a file name through an installed chooser, or through Qt's file dialogs when none is
 * set.
 */
#include "ui/common_dialog.h"

#include <QDir>
#include <QFileDialog>

namespace {
CommonDialog::Chooser& TheChooser() {
  static CommonDialog::Chooser chooser;
  return chooser;
}
}  // namespace

void CommonDialog::SetChooser(Chooser chooser) { TheChooser() = std::move(chooser); }

void CommonDialog::Show(Mode mode) {
  // The chooser's answer replaces FileName, and no window opens.
  if (TheChooser()) {
    FileName = TheChooser()(mode, InitDir);
    return;
  }
  // A starting folder that does not exist here leaves the choice to the dialog.
  const QString start = QDir(InitDir).exists() ? QDir(InitDir).filePath(FileName) : FileName;
  // Cancelling either dialog returns an empty string, so FileName loses its earlier value.
  if (mode == Mode::kOpen)
    FileName = QFileDialog::getOpenFileName(parent_, DialogTitle, start, Filter);
  else
    FileName = QFileDialog::getSaveFileName(parent_, DialogTitle, start, Filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
}
