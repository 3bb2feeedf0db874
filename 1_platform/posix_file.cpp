/*
 * Owns descriptors, turns errno values into exceptions and writes buffers in full. A UniqueFd that
 * owns nothing has fd_ at -1; release sets that before close calls the system, so a second close
 * does nothing.
 */
#include "1_platform/posix_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "1_platform/file_error.h"

namespace PosixFile {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() { close(); }

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int UniqueFd::close() {
  if (fd_ < 0) return 0;
  // Linux releases the descriptor even when close reports an error, so it is
  // never retried.
  const int result = ::close(release());
  return result == 0 ? 0 : errno;
}

void Fail(const std::string& path, const std::string& doing, int err, FileFault denied,
          FileFault missing) {
  throw FileError(path, doing + ": " + std::strerror(err), FaultOfErrno(err, denied, missing), err);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // After 3 of 10 bytes, the next write starts at the fourth byte with 7 left.
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return 0;
}

}  // namespace PosixFile
