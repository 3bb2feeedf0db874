// The session bus connected ahead of the application, as the editor's main
// does it: the application still runs on the thread that made it, and a
// connection is started only where libdbus finds a bus without forking a
// launcher. A process of its own: the first case must come before any
// application is made.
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
  std::jthread bus = ConnectSessionBusAhead();
  // Time enough for the connecting thread to use Qt first, were it let to.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  qInstallMessageHandler(KeepMessage);
  int argc = 1;
  char name[] = "session_bus_ahead_tests";
  char* argv[] = {name, nullptr};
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
  const ScopedVariable no_address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  const TempDir runtime;
  {
    const ScopedVariable no_runtime("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_FALSE(ConnectSessionBusAhead().joinable());
  }
  const ScopedVariable runtime_folder("XDG_RUNTIME_DIR", runtime.path().string());
  EXPECT_FALSE(ConnectSessionBusAhead().joinable()) << "no bus in the runtime folder";
  std::ofstream(runtime.File("bus")) << "not a socket";
  EXPECT_FALSE(ConnectSessionBusAhead().joinable()) << "a plain file named bus";
  std::filesystem::remove(runtime.File("bus"));
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = runtime.File("bus");
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  EXPECT_TRUE(ConnectSessionBusAhead().joinable()) << "the user's bus socket";
  close(listener);
}

}  // namespace

int main(int argc, char** argv) {
  IsolateHome();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
