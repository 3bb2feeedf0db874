// The floor of starting a window: an empty Qt Widgets main window, started
// as the editor is, which the editor's start is measured against.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Empty main window"));
  window.show();
  return app.exec();
}
