/*
 * Gives the tests temporary folders, exact file contents, a file size limit and a home of their
 * own. TempDir and FileSizeLimit work by lifetime: the constructor makes the change or throws, and
 * the destructor takes it back. WriteBytes, ReadBytes and Replaced report trouble as test failures
 * and let the test run on. IsolateHome changes the environment of the whole process, so it must
 * run before any code that reads those variables.
 */
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "translate-test-XXXXXX").string();
  // mkdtemp fills in the X's inside the buffer, so pattern holds the real folder name only after
  // this call.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only folders made by a test would stop the removal for other users.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(const std::string& name) const { return (path_ / name).string(); }

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return std::string();
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned PermissionBits(const std::string& path) {
  struct stat info {};
  // A path that stat cannot reach gives 0, the same as a file with no bits set.
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
    throw std::runtime_error("cannot read the file size limit");
  old_soft_limit_ = limit.rlim_cur;
  // Only the soft limit moves. The hard one stays, so the destructor may raise the soft one again
  // without privileges.
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
    throw std::runtime_error("cannot set the file size limit");
}

FileSizeLimit::~FileSizeLimit() {
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = old_soft_limit_;
  setrlimit(RLIMIT_FSIZE, &limit);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // Starting at at + 1 also catches an overlapping second match. When from is missing, npos + 1
  // wraps to 0 and this check passes, leaving one failure.
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

void IsolateHome() {
  static TempDir* home = nullptr;
  if (home != nullptr) return;
  home = new TempDir();
  std::atexit([] { delete home; });
  const std::filesystem::path& root = home->path();
  setenv("HOME", root.c_str(), 1);
  for (const char* name :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
    // For XDG_CONFIG_HOME, substr(4) drops "XDG_" and the folder becomes CONFIG_HOME-home.
    const std::filesystem::path folder = root / (std::string(name).substr(4) + "-home");
    std::filesystem::create_directories(folder);
    setenv(name, folder.c_str(), 1);
  }
}
