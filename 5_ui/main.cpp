#include <QApplication>
#include <iostream>

#include "1_platform/process_setup.h"
#include "5_ui/desktop_start.h"
#include "5_ui/form1.h"

int main(int argc, char* argv[]) {
  PrepareProcess();
  const QStringList names = TakeArgumentsAfterDashes(argc, argv);
  QApplication app(argc, argv);
  SetUpApplication();
  Form1 form;
  StartEditor(form, QApplication::arguments().mid(1) + names, std::cerr);
  return app.exec();
}
