#include "5_ui/desktop_start.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QSettings>
#include <string_view>

#include "5_ui/form1.h"
#include "5_ui/open_request.h"

void SetUpApplication() {
  // Qt's file chooser would keep the folders it visited in a settings file of
  // its own in the user's configuration folder; the editor's settings are
  // Trans.cfg alone, so Qt's are sent where no file can be made.
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
  QApplication::setApplicationName(QStringLiteral("Translate"));
  QApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
  // Built into the program, so the window shows its icon wherever it runs
  // from; an installed icon theme has the same picture for the desktop.
  QApplication::setWindowIcon(
      QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(kDesktopId) + QStringLiteral(".svg")));
}

QStringList TakeArgumentsAfterDashes(int& argc, char** argv) {
  QStringList taken;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) != "--") continue;
    for (int j = i; j < argc; ++j) taken.append(QFile::decodeName(argv[j]));
    argc = i;
    argv[argc] = nullptr;
    break;
  }
  return taken;
}

std::string CatalogToReadAtStart(int argc, char** argv, const QStringList& after_dashes) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') return std::string();
    arguments.append(QFile::decodeName(argv[i]));
  }
  const CommandLineRequest request = ReadCommandLine(arguments + after_dashes);
  if (!request.well_formed) return std::string();
  return QFile::encodeName(request.catalog).toStdString();
}

void StartEditor(Form1& form, const QStringList& arguments, std::ostream& errors,
                 CatalogRead* read) {
  const CommandLineRequest request = ReadCommandLine(arguments);
  if (!request.well_formed) errors << UsageLine().toStdString() << std::endl;
  form.Load();
  // Read before the window shows, so that it shows once, with the catalog
  // open; like the first-run dialog, a message about the file comes first.
  if (!request.catalog.isEmpty()) form.OpenCatalog(request.catalog, read);
  form.showMaximized();
}
