#pragma once

#include <QStringList>
#include <ostream>
#include <string>
#include <thread>

class CatalogRead;
class Form1;

// The id of the editor's desktop entry, icon and metainfo.
inline constexpr char kDesktopId[] = "io.github.translate_editor.Translate";

// Names the application and ties its windows to the desktop entry; keeps Qt
// from writing settings of its own (the file chooser's history). Call once,
// after the QApplication is made. StartEditor gives the windows their icon.
void SetUpApplication();

// Starts connecting to the desktop's session bus on a thread of its own and
// returns that thread, when WillConnectSessionBusAhead says so; returns an
// empty one otherwise. Qt's accessibility bridge waits for that connection
// when the window's first control gets its text; connected beside Qt's own
// start, it is ready by then. Call with main's arguments on the thread that
// makes the QApplication, before any other thread uses Qt; the thread
// returned must be joined before the program ends.
std::jthread ConnectSessionBusAhead(int argc, char** argv);

// Whether ConnectSessionBusAhead starts its thread: where a session bus is
// known (DBUS_SESSION_BUS_ADDRESS, or a socket of the user's at
// $XDG_RUNTIME_DIR/bus), and where none is known but the windows will show on
// a display (DISPLAY or WAYLAND_DISPLAY set, QT_QPA_PLATFORM unset or naming
// xcb or wayland, no -platform argument before "--"). There the bridge asks
// for the bus all the same, and libdbus forks its launcher to look for one,
// some milliseconds that the thread spends beside Qt's start instead of the
// window's. Elsewhere (offscreen, no display) nothing asks for the bus before
// the window shows, and no launcher is forked.
bool WillConnectSessionBusAhead(int argc, char** argv);

// Takes the first "--" and every argument after it out of `argv`, shrinking
// `argc` to match, so that Qt, which takes its options (-reverse, -platform,
// -title...) wherever they stand, never reads a file name as one of them.
// Returns what was taken, "--" first, decoded as file names, for StartEditor
// after Qt's own arguments; empty when there is no "--". Call before the
// QApplication is made.
QStringList TakeArgumentsAfterDashes(int& argc, char** argv);

// The catalog the command line names, as a local path, when it can be told
// before the QApplication is made, so that it is read while Qt starts;
// empty when there is none or when an argument starts with "-" (Qt may take
// it as one of its options). `after_dashes` is what TakeArgumentsAfterDashes
// took.
std::string CatalogToReadAtStart(int argc, char** argv, const QStringList& after_dashes);

// Starts the editor in `form` as the program does: start-up (Form1::Load,
// with its first-run dialog), then the catalog that `arguments` (those after
// the program's name) name opened as File > Open opens a chosen file, with
// the same checks and messages (taking what `read` read of that file, when
// it did), then the window shown maximized. The application's windows get the
// editor's icon once `form` has first painted, or as soon as another window
// shows before it. A command line that is not
// `translate [FILE]` prints the usage line to `errors` and opens nothing.
void StartEditor(Form1& form, const QStringList& arguments, std::ostream& errors,
                 CatalogRead* read = nullptr);
