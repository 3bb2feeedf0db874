#include <fontconfig/fontconfig.h>

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <iostream>
#include <thread>

#include "1_platform/process_setup.h"
#include "4_session/catalog_read.h"
#include "5_ui/desktop_start.h"
#include "5_ui/form1.h"

int main(int argc, char* argv[]) {
  PrepareProcess();
  // First, so that it is this thread that Qt takes for the application's.
  const std::jthread session_bus = ConnectSessionBusAhead(argc, argv);
  const QStringList names = TakeArgumentsAfterDashes(argc, argv);
  // Start-up waits on four things that need no window: the session bus
  // (above), the catalog named on the command line, Fontconfig's
  // configuration (read whole the first time a text is measured, some ten
  // milliseconds), and Qt's own start. The first three run beside the last
  // and beside the building of the window.
  CatalogRead read(CatalogToReadAtStart(argc, argv, names));
  std::jthread fonts([] { FcInit(); });
  QApplication app(argc, argv);
  SetUpApplication();
  // Qt's font database is read the first time a text is measured, some
  // milliseconds; a thread reads it meanwhile. Only the database: a font
  // engine is the measuring thread's own (Qt keeps them per thread), and
  // making one there would hold the database from the window's thread.
  // Joined before the application goes.
  std::jthread font_database([] { QFontDatabase::families(); });
  // Qt's accessibility bridge is made when the first control gets its text,
  // and asks the session bus whether an accessibility bus runs; made now, the
  // round trip passes while the font database is read.
  QAccessible::isActive();
  Form1 form;
  StartEditor(form, QApplication::arguments().mid(1) + names, std::cerr, &read);
  return app.exec();
}
