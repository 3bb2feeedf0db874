#include <QApplication>

#include "ui/form1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  Form1 form;
  form.Load();
  form.showMaximized();
  return app.exec();
}
