#pragma once

#include <QString>
#include <functional>

class QWidget;

// The file chooser the File commands share: set InitDir and FileName, show it
// for opening or for saving, then read FileName, which holds the full path of
// the chosen file, or is empty when the user cancelled.
class CommonDialog {
 public:
  enum class Mode { kOpen, kSave };

  explicit CommonDialog(QWidget* parent) : parent_(parent) {}

  QString DialogTitle = QStringLiteral("Open File");
  // Label and pattern pairs, as the chooser lists them.
  QString Filter = QStringLiteral("PO file (*.po);;POT File (*.pot);;All Files (*)");
  QString InitDir;
  QString FileName;

  // Shows the chooser for an existing file to open.
  void ShowOpen() { Show(Mode::kOpen); }
  // Shows the chooser for a name to save under. It never asks about replacing
  // a file itself: the commands ask their own question. A name typed without
  // an extension gets that of the chosen filter (see WithFilterExtension).
  void ShowSave() { Show(Mode::kSave); }

  // `name` with the extension of `filter` ("PO file (*.po)" gives ".po")
  // added when the file's own name has no dot in it. A filter without an
  // extension ("All Files (*)"), and a name that is empty or spaces only
  // (the user cancelled), come back unchanged.
  static QString WithFilterExtension(const QString& name, const QString& filter);

  // Chooses in place of the user while set: `chooser` gets the mode and the
  // starting folder and returns the chosen path, or "" to cancel. For tests.
  using Chooser = std::function<QString(Mode mode, const QString& init_dir)>;
  static void SetChooser(Chooser chooser);

 private:
  void Show(Mode mode);
  QWidget* parent_;
};
