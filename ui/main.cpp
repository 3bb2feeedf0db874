/*
 * Prepares the process before QApplication exists, then gives StartEditor the window and the
 * arguments after the program name.
 */
#include <QApplication>
#include <iostream>

#include "platform/process_setup.h"
#include "ui/desktop_start.h"
#include "ui/form1.h"

int main(int argc, char* argv[]) {
  PrepareProcess();
  QApplication app(argc, argv);
  SetUpApplication();
  Form1 form;
  StartEditor(form, QApplication::arguments().mid(1), std::cerr);
  return app.exec();
}
