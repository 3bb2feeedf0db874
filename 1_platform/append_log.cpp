/*
 * Appends framed records to a locked file and syncs them from a worker thread. Create starts that
 * thread; Append writes on the caller's thread, then sets dirty_ and wakes the worker, which calls
 * fdatasync. mutex_ guards dirty_ and stopping_ while the worker runs, but not fd_, so Create,
 * Append, Close and Remove must not overlap on one object. Close and Remove join the worker before
 * they close the descriptor it uses. Read and InUse open the path for themselves and use no
 * object's state.
 */
#include "1_platform/append_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "1_platform/file_error.h"
#include "1_platform/posix_file.h"

namespace {

std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  // Taken as unsigned, so that a byte above 0x7F is not sign-extended before the xor; the
  // multiplication wraps modulo 2^64.
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

// "<length>:<checksum, 16 hex digits>\n<payload>\n"
std::string Frame(std::string_view payload) {
  // Room for 20 length digits, the colon, 16 checksum digits, the line end and the closing NUL, 39
  // bytes. The payload "abc" becomes "3:", 16 digits, LF, "abc" and LF, 23 bytes in all.
  char head[48];
  const int size =
      std::snprintf(head, sizeof head, "%zu:%016" PRIx64 "\n", payload.size(), Checksum(payload));
  std::string record(head, static_cast<std::size_t>(size));
  record.append(payload);
  record.push_back('\n');
  return record;
}

void MakeFolders(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return;
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return;
  // Made one level at a time so that each new folder gets mode 0700.
  std::filesystem::path made;
  for (const auto& part : folder) {
    made /= part;
    if (std::filesystem::is_directory(made, error)) continue;
    // EEXIST is let pass, as another process may have made the folder since the check; the test
    // after the loop catches a name that is no folder.
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
      PosixFile::Fail(path, "cannot make the folder " + made.string(), errno);
  }
  if (!std::filesystem::is_directory(folder, error))
    PosixFile::Fail(path, "cannot make the folder " + folder.string(), ENOTDIR);
}

}  // namespace

AppendLog::~AppendLog() { Close(); }

void AppendLog::Create(const std::string& path) {
  Close();
  MakeFolders(path);
  // Emptied only once locked: the file may be another log's, still open.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) PosixFile::Fail(path, "cannot create", errno);
  PosixFile::UniqueFd owner(fd);
  // Where the file system keeps no locks, the log goes on without one.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) throw LogInUse(path);
  if (::ftruncate(fd, 0) != 0) PosixFile::Fail(path, "cannot empty", errno);
  owner.release();
  path_ = path;
  fd_ = fd;
  // StopSync leaves stopping_ set, so without this reset the worker of a reopened log would return
  // at once. The thread starts last, when fd_ and both flags are ready.
  stopping_ = false;
  dirty_ = false;
  syncer_ = std::thread([this] { SyncLoop(); });
}

void AppendLog::Append(std::string_view payload) {
  if (fd_ < 0) throw FileError(path_, "the log is not open");
  const std::string record = Frame(payload);
  // One write: a record is either whole in the file, or torn at its end.
  const ssize_t written = ::write(fd_, record.data(), record.size());
  if (written < 0) PosixFile::Fail(path_, "cannot append", errno);
  // A short write sets no errno, so ENOSPC is given, which FaultOfErrno turns into kDiskFull.
  if (static_cast<std::size_t>(written) != record.size())
    PosixFile::Fail(path_, "cannot append", ENOSPC);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dirty_ = true;
  }
  wake_.notify_one();
}

void AppendLog::SyncLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return dirty_ || stopping_; });
    // Leaves without a sync of its own, as Close makes one after the join.
    if (stopping_) return;
    // Gathers the records of the next moment into one fdatasync.
    wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_; });
    // Cleared before the sync, not after: a record appended while fdatasync runs sets it again and
    // so gets another round.
    dirty_ = false;
    const int fd = fd_;
    lock.unlock();
    ::fdatasync(fd);
    lock.lock();
  }
}

void AppendLog::StopSync() {
  if (!syncer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  syncer_.join();
}

void AppendLog::Close() {
  StopSync();
  if (fd_ < 0) return;
  ::fdatasync(fd_);
  ::close(fd_);
  // path_ is kept, so that Remove can still delete the file after a Close.
  fd_ = -1;
}

void AppendLog::Remove() {
  StopSync();
  // Removed while still locked, so that no other log takes the file between.
  if (!path_.empty()) ::unlink(path_.c_str());
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  path_.clear();
}

bool AppendLog::InUse(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  PosixFile::UniqueFd owner(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // A shared lock clashes with the exclusive one Create takes, but not with that of another InUse
  // call.
  if (::flock(fd, LOCK_SH | LOCK_NB) == 0) return false;  // let go as the fd closes
  return errno == EWOULDBLOCK;
}

std::vector<std::string> AppendLog::Read(const std::string& path) {
  std::vector<std::string> records;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return records;
    PosixFile::Fail(path, "cannot open", errno);
  }
  PosixFile::UniqueFd owner(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) PosixFile::Fail(path, "cannot read", errno);
  if (!S_ISREG(info.st_mode)) throw FileError(path, "not a file");
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      PosixFile::Fail(path, "cannot read", errno);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t colon = bytes.find(':', at);
    // At most 19 digits: 9999999999999999999 still fits in 64 bits, so length cannot overflow.
    if (colon == std::string::npos || colon == at || colon - at > 19) break;
    std::size_t length = 0;
    bool digits = true;
    for (std::size_t i = at; i < colon; ++i) {
      if (bytes[i] < '0' || bytes[i] > '9') digits = false;
      length = length * 10 + static_cast<std::size_t>(bytes[i] - '0');
    }
    const std::size_t payload = colon + 1 + 16 + 1;
    if (!digits || payload > bytes.size() || bytes[payload - 1] != '\n') break;
    // Comparing length with the bytes left comes first, so that payload + length cannot overflow.
    // For a record "3:..." at 0, payload is 19, the closing LF is at 22 and the next record begins
    // at 23.
    if (length > bytes.size() - payload || payload + length >= bytes.size() ||
        bytes[payload + length] != '\n')
      break;
    const std::string_view body(bytes.data() + payload, length);
    std::uint64_t expected = 0;
    if (std::sscanf(bytes.c_str() + colon + 1, "%16" SCNx64, &expected) != 1 ||
        expected != Checksum(body))
      break;
    records.emplace_back(body);
    at = payload + length + 1;
  }
  return records;
}
