#include "5_ui/desktop_start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QIcon>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string_view>

#include "5_ui/form1.h"
#include "5_ui/later_extension_icon.h"
#include "5_ui/open_request.h"

void SetUpApplication() {
  // Qt's file chooser would keep the folders it visited in a settings file of
  // its own in the user's configuration folder; the editor's settings are
  // Trans.cfg alone, so Qt's are sent where no file can be made.
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
  QApplication::setApplicationName(QStringLiteral("Translate"));
  QApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
  if (qobject_cast<LaterExtensionIconStyle*>(QApplication::style()) == nullptr)
    QApplication::setStyle(new LaterExtensionIconStyle);
}

namespace {

void SetApplicationIcon() {
  if (!QApplication::windowIcon().isNull()) return;
  // Built into the program, so the window shows its icon wherever it runs
  // from; an installed icon theme has the same picture for the desktop.
  QApplication::setWindowIcon(
      QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(kDesktopId) + QStringLiteral(".svg")));
}

// Gives the application its icon, and the menu bar's overflow button its
// arrow, once the main window has painted: loading
// Qt's SVG plugin and drawing the picture at every size the window manager
// takes costs a few milliseconds that the first sight of the catalog need not
// wait for. A window that shows before the main one (the first-run dialog, a
// message about the file) gets the icon as it shows.
class IconAfterFirstPaint : public QObject {
 public:
  explicit IconAfterFirstPaint(QWidget& window) : QObject(&window), window_(window) {
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched != &window_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      SetApplicationIcon();
    } else if (event->type() == QEvent::Paint && watched == &window_) {
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        SetApplicationIcon();
        if (auto* style = qobject_cast<LaterExtensionIconStyle*>(QApplication::style()))
          style->GiveOverflowButtonsTheirIcon(window_);
        deleteLater();
      });
    }
    return false;
  }

 private:
  QWidget& window_;
};

}  // namespace

namespace {

// The environment variable `name`, empty when it is not set.
std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// Where libdbus finds the session bus without forking a launcher: the address
// the session exported, or the user's bus socket in the runtime folder.
bool SessionBusKnown() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat socket_file {};
  return stat((std::string(runtime) + "/bus").c_str(), &socket_file) == 0 &&
         S_ISSOCK(socket_file.st_mode) && socket_file.st_uid == getuid();
}

// Whether Qt will show the windows on a display through a platform whose
// accessibility bridge asks for the session bus.
bool ShowsOnADisplay(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--") break;
    if (argument.starts_with("-platform") || argument.starts_with("--platform")) return false;
  }
  const std::string_view platform = Variable("QT_QPA_PLATFORM");
  if (!platform.empty() && !platform.starts_with("xcb") && !platform.starts_with("wayland"))
    return false;
  return !Variable("DISPLAY").empty() || !Variable("WAYLAND_DISPLAY").empty();
}

}  // namespace

bool WillConnectSessionBusAhead(int argc, char** argv) {
  return SessionBusKnown() || ShowsOnADisplay(argc, argv);
}

std::jthread ConnectSessionBusAhead(int argc, char** argv) {
  // Qt takes the first thread that uses it for the application's own: this
  // one, before the connecting thread can be first.
  QThread::currentThread();
  if (!WillConnectSessionBusAhead(argc, argv)) return std::jthread();
  return std::jthread([] { QDBusConnection::sessionBus(); });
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
  new IconAfterFirstPaint(form);
  const CommandLineRequest request = ReadCommandLine(arguments);
  if (!request.well_formed) errors << UsageLine().toStdString() << std::endl;
  form.Load();
  // Read before the window shows, so that it shows once, with the catalog
  // open; like the first-run dialog, a message about the file comes first.
  if (!request.catalog.isEmpty()) form.OpenCatalog(request.catalog, read);
  form.showMaximized();
}
