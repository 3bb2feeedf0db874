// The session bus connected ahead of the application, as the editor's main
// does it: the application still runs on the thread that made it, and a
// connection is started where libdbus finds a bus without forking a
// launcher, or where the windows show on a display (whose accessibility
// bridge asks for the bus all the same), and nowhere else. A process of its
// own: the first case must come before any application is made.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QString>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "5_ui/desktop_start.h"
#include "tests/test_support.h"

namespace {

std::vector<QString> messages;

void KeepMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
  messages.push_back(message);
}

// Sets (or, given nullopt, removes) an environment variable until the end of
// the scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SessionBusAheadTest, TheApplicationRunsOnTheThreadThatMadeIt) {
  int argc = 1;
  char name[] = "session_bus_ahead_tests";
  char* argv[] = {name, nullptr};
  std::jthread bus = ConnectSessionBusAhead(argc, argv);
  // Time enough for the connecting thread to use Qt first, were it let to.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  qInstallMessageHandler(KeepMessage);
  QCoreApplication app(argc, argv);
  qInstallMessageHandler(nullptr);
  for (const QString& message : messages)
    EXPECT_FALSE(message.contains(QStringLiteral("main() thread"))) << message.toStdString();
  EXPECT_EQ(app.thread(), QThread::currentThread());
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
    ASSERT_TRUE(bus.joinable());
    bus.join();
    EXPECT_TRUE(QDBusConnection::sessionBus().isConnected());
  }
}

TEST(SessionBusAheadTest, ConnectsOnlyToABusLibdbusFindsWithoutALauncher) {
  // Without a display, as where the tests run offscreen.
  const ScopedVariable no_display("DISPLAY", std::nullopt);
  const ScopedVariable no_wayland("WAYLAND_DISPLAY", std::nullopt);
  const ScopedVariable no_address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  char name[] = "translate";
  char* argv[] = {name, nullptr};
  auto connect = [&] { return ConnectSessionBusAhead(1, argv); };
  const TempDir runtime;
  {
    const ScopedVariable no_runtime("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_FALSE(connect().joinable());
  }
  const ScopedVariable runtime_folder("XDG_RUNTIME_DIR", runtime.path().string());
  EXPECT_FALSE(connect().joinable()) << "no bus in the runtime folder";
  std::ofstream(runtime.File("bus")) << "not a socket";
  EXPECT_FALSE(connect().joinable()) << "a plain file named bus";
  std::filesystem::remove(runtime.File("bus"));
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = runtime.File("bus");
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  EXPECT_TRUE(connect().joinable()) << "the user's bus socket";
  close(listener);
}

// Where no bus is known, the bus is looked for ahead only when the windows
// will show on a display: there the accessibility bridge forks libdbus's
// launcher anyway, on the window's thread. Offscreen, or with no display,
// nothing would fork it, and nothing may.
TEST(SessionBusAheadTest, WithoutAKnownBusLooksAheadOnlyForWindowsOnADisplay) {
  const ScopedVariable no_address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  const ScopedVariable no_runtime("XDG_RUNTIME_DIR", std::nullopt);
  struct Case {
    const char* what;
    std::optional<std::string> display, wayland, platform;
    std::vector<std::string> arguments;
    bool ahead;
  };
  const std::vector<Case> cases = {
      {"no display", std::nullopt, std::nullopt, std::nullopt, {}, false},
      {"an empty DISPLAY", "", std::nullopt, std::nullopt, {}, false},
      {"an X display", ":5", std::nullopt, std::nullopt, {"a.po"}, true},
      {"a Wayland display", std::nullopt, "wayland-0", std::nullopt, {}, true},
      {"xcb named", ":5", std::nullopt, "xcb", {}, true},
      {"wayland first of two", std::nullopt, "wayland-0", "wayland;xcb", {}, true},
      {"offscreen named", ":5", std::nullopt, "offscreen", {}, false},
      {"minimal named", ":5", "wayland-0", "minimal", {}, false},
      {"a -platform argument", ":5", std::nullopt, std::nullopt, {"-platform", "offscreen"}, false},
      {"a --platform argument", ":5", std::nullopt, std::nullopt, {"--platform=offscreen"}, false},
      {"a file named -platform after --",
       ":5",
       std::nullopt,
       std::nullopt,
       {"--", "-platform"},
       true},
  };
  for (const Case& c : cases) {
    const ScopedVariable display("DISPLAY", c.display);
    const ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
    const ScopedVariable platform("QT_QPA_PLATFORM", c.platform);
    std::vector<std::string> words = {"translate"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    EXPECT_EQ(WillConnectSessionBusAhead(static_cast<int>(words.size()), argv.data()), c.ahead)
        << c.what;
  }
  // A known bus is connected to wherever the windows show.
  const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  const ScopedVariable offscreen("QT_QPA_PLATFORM", "offscreen");
  char name[] = "translate";
  char* argv[] = {name, nullptr};
  EXPECT_TRUE(WillConnectSessionBusAhead(1, argv));
}

}  // namespace

int main(int argc, char** argv) {
  IsolateHome();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
