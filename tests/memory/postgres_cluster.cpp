/*
 * Runs a private PostgreSQL server in a temporary folder for the memory tests. The constructor
 * finds the installed programs, creates the data folder with initdb and starts the server, or
 * records why it could not. Shared() builds one cluster on first use and NewDatabase() gives each
 * caller an empty database on it, reached through a socket in the folder. The test environment's
 * TearDown destroys the cluster, which stops the server.
 */
#include "tests/memory/postgres_cluster.h"

#include <glob.h>
#include <unistd.h>
#include <QProcess>
#include <QStringList>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::unique_ptr<PostgresCluster>& SharedSlot() {
  static std::unique_ptr<PostgresCluster> cluster;
  return cluster;
}

std::string PostgresBin() {
  glob_t found{};
  std::string bin;
  // glob returns its matches sorted as text, so the last one is taken when several versions are
  // installed.
  if (::glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
    bin = std::filesystem::path(found.gl_pathv[found.gl_pathc - 1]).parent_path().string();
  ::globfree(&found);
  return bin;
}

}  // namespace

PostgresCluster::PostgresCluster() : bin_(PostgresBin()) {
  if (bin_.empty()) {
    why_not_ = "no PostgreSQL server is installed";
    return;
  }
  // The server's own user must reach its folder.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
  data_ = (dir_.path() / "data").string();
  std::string output;
  if (!Run({bin_ + "/initdb", "-D", data_, "-U", "postgres", "--auth=trust", "-E", "UTF8",
            "--locale=C.UTF-8", "--no-sync"},
           &output)) {
    why_not_ = "initdb failed: " + output;
    return;
  }
  // The socket goes into the temporary folder and the empty listen_addresses turns TCP off, so no
  // network port is taken. -F skips fsync, which data thrown away after the tests does not need.
  const std::string options =
      "-k " + dir_.path().string() +
      " -c listen_addresses= -F -c shared_buffers=16MB -c max_connections=40";
  if (!Run({bin_ + "/pg_ctl", "-D", data_, "-o", options, "-l", data_ + "/server.log", "-w", "-t",
            "30", "start"},
           &output)) {
    why_not_ = "the server did not start: " + output;
    return;
  }
  // Set only once pg_ctl has reported success; the destructor and Kill() do nothing without it.
  running_ = true;
}

PostgresCluster::~PostgresCluster() {
  if (running_) Run({bin_ + "/pg_ctl", "-D", data_, "-m", "immediate", "-w", "stop"});
}

// PostgreSQL refuses to run as root, so under root each command goes through runuser as "nobody".
// Returns true only for a normal exit with code 0; output may be null.
bool PostgresCluster::Run(const std::vector<std::string>& argv, std::string* output) {
  QStringList args;
  QString program;
  if (::geteuid() == 0) {
    program = "runuser";
    args << "-u"
         << "nobody"
         << "--";
  } else {
    program = QString::fromStdString(argv[0]);
  }
  // Under root argv[0] must be passed on as runuser's argument; otherwise it is already the
  // program and is skipped.
  for (std::size_t i = (::geteuid() == 0 ? 0 : 1); i < argv.size(); ++i)
    args << QString::fromStdString(argv[i]);
  QProcess process;
  process.setWorkingDirectory(QString::fromStdString(dir_.path().string()));
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, args);
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    if (output) *output = "timed out";
    return false;
  }
  if (output) *output = process.readAll().toStdString();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

std::string PostgresCluster::Url(const std::string& name, const std::string& user) const {
  return "host=" + dir_.path().string() + " dbname=" + name + " user=" + user;
}

std::string PostgresCluster::NewDatabase() {
  // The counter gives memory1, memory2 and so on, so tests sharing the server do not see each
  // other's data.
  const std::string name = "memory" + std::to_string(++databases_);
  std::string output;
  if (!Run({bin_ + "/psql", "-h", dir_.path().string(), "-U", "postgres", "-d", "postgres", "-q",
            "-c", "CREATE DATABASE " + name},
           &output))
    ADD_FAILURE() << "cannot create a database: " << output;
  return Url(name);
}

// The first line of postmaster.pid is the server's process id. A missing file leaves 0, which
// Kill() takes as nothing to do.
long PostgresCluster::ServerPid() const {
  std::ifstream pid_file(data_ + "/postmaster.pid");
  long pid = 0;
  pid_file >> pid;
  return pid;
}

void PostgresCluster::Kill() {
  if (!running_) return;
  const long pid = ServerPid();
  // Needed before the kill calls below: a pid of 0 would signal the test's own process group.
  if (pid <= 0) return;
  // The server's children too, so that no connection outlives it.
  std::vector<pid_t> children;
  // The children are gathered while the server still lives, because once it dies they get another
  // parent and can no longer be told apart.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The command name in parentheses may itself hold spaces or parentheses, so fields are read
    // after the last one: "57 (postgres) S 40" leaves "S 40", state and parent.
    const std::size_t paren = line.rfind(')');
    if (paren == std::string::npos) continue;
    std::istringstream rest(line.substr(paren + 2));
    char state = 0;
    long parent = 0;
    rest >> state >> parent;
    if (parent == pid) children.push_back(static_cast<pid_t>(std::stol(entry.path().filename())));
  }
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  for (pid_t child : children) ::kill(child, SIGKILL);
  // The server's other processes end when they see their parent gone; the
  // folder is removed either way.
  for (int i = 0; i < 100 && ::kill(static_cast<pid_t>(pid), 0) == 0; ++i) ::usleep(20000);
  // Keeps the destructor from stopping a dead server. A killed shared cluster stays in its slot,
  // so a later Shared() reports a failure and returns null.
  running_ = false;
}

// A cluster that failed to start is kept and not tried again. Null comes without a test failure
// only when no server is installed.
PostgresCluster* PostgresCluster::Shared() {
  std::unique_ptr<PostgresCluster>& slot = SharedSlot();
  if (!slot) slot = std::make_unique<PostgresCluster>();
  if (!slot->running()) {
    if (slot->bin_.empty()) return nullptr;
    ADD_FAILURE() << slot->why_not();
    return nullptr;
  }
  return slot.get();
}

void PostgresClusterEnvironment::TearDown() { SharedSlot().reset(); }
