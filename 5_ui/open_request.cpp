#include "5_ui/open_request.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "1_platform/ascii_text.h"

namespace {

// Only spaces make a name empty, as in File > Open: a tab or a no-break space
// is a name, which then opens or is not found.
QString Absolute(const QString& name) {
  if (AsciiText::TrimSpaces(name.toStdString()).empty()) return QString();
  // Not tidied up: after a link to a folder, ".." is the parent of the folder
  // linked to, so that "link/../a.po" may name another file than "a.po".
  if (QFileInfo(name).isAbsolute()) return name;
  return QDir::currentPath() + QLatin1Char('/') + name;
}

}  // namespace

CommandLineRequest ReadCommandLine(const QStringList& arguments) {
  QStringList names;
  bool options_ended = false;
  for (const QString& argument : arguments) {
    if (!options_ended && argument == QLatin1String("--")) {
      options_ended = true;
    } else if (!options_ended && argument.startsWith(QLatin1Char('-'))) {
      return {QString(), false};
    } else {
      names.append(argument);
    }
  }
  if (names.size() > 1) return {QString(), false};
  return {names.isEmpty() ? QString() : Absolute(names.front()), true};
}

QString UsageLine() {
  return QCoreApplication::translate("CommandLine", "Usage: translate [FILE]");
}

std::optional<QString> DroppedCatalog(const QList<QUrl>& urls) {
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString path = urls.front().toLocalFile();
  if (path.isEmpty() || QFileInfo(path).isDir()) return std::nullopt;
  return path;
}
