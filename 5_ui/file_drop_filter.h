#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// Lets a window take one local file dropped anywhere on it, its edit boxes
// included, and refuses every other drop of files or addresses (several
// files, a folder, a remote address). Dragged text still goes into the box
// it is dropped on. A drop is taken only as a copy, so the program the file
// was dragged from never deletes it as it would after a move; a drag that
// offers no copy is refused.
class FileDropFilter : public QObject {
 public:
  // Watches `window` and the children it has now. `open` receives the
  // dropped file's path once the drop has ended, so that the questions and
  // messages it shows do not hold up the program the file came from.
  FileDropFilter(QWidget* window, std::function<void(const QString& path)> open);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const QString&)> open_;
};
