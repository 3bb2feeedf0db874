#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// The ways the desktop names a catalog for the editor to open: the command
// line it is started with (a file manager starts it as `translate FILE`) and
// the files dropped on its window.

// What the command line asks for.
struct CommandLineRequest {
  // The catalog to open at start-up, as an absolute path; empty for none.
  QString catalog;
  // False when the command line is not `translate [FILE]`: the editor then
  // prints the usage line and starts with no catalog.
  bool well_formed = true;
};

// Reads the arguments that follow the program's name (Qt's own options
// already taken out). No argument asks for nothing; one that does not start
// with "-" names the catalog; "--" ends the options, so "-- -x.po" names
// "-x.po". Anything else (a second file, an option such as --help, a lone
// "-") is not well formed and names no catalog. A name that is empty or only
// spaces asks for nothing, as an empty choice in File > Open does. A relative
// name is taken from the working folder, its ".." and "." left as they are.
CommandLineRequest ReadCommandLine(const QStringList& arguments);

// The one line printed to stderr for a command line that is not well formed.
QString UsageLine();

// The file a drop of `urls` asks to open: the local path when exactly one URL
// was dropped and it names a local file that is not a folder; nothing for
// any other drop (several files, a folder, a remote address, no URL at all).
std::optional<QString> DroppedCatalog(const QList<QUrl>& urls);
