#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QFontMetrics>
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
  // Qt's font database, the fallback fonts of the window's font and a first
  // engine for it are made the first time a text is measured, some
  // milliseconds; a thread makes them beside the building of the window's
  // first controls. Joined before the application goes.
  std::jthread font_database(
      [] { QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("X")); });
  Form1 form;
  StartEditor(form, QApplication::arguments().mid(1) + names, std::cerr, &read);
  return app.exec();
}
