#pragma once

#include <string>

#include "1_platform/file_error.h"

// Small pieces of POSIX file handling shared inside platform/; nothing outside
// the file layer uses them.
namespace PosixFile {

// Owns a file descriptor and closes it when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  // Closes the descriptor; returns the errno of a failed close, or 0.
  int close();

 private:
  int fd_ = -1;
};

// Throws FileError for `path` with "<doing>: <the system's text for err>" and
// the fault err stands for (FaultOfErrno with `denied` and `missing`).
[[noreturn]] void Fail(const std::string& path, const std::string& doing, int err,
                       FileFault denied = FileFault::kNotReadable,
                       FileFault missing = FileFault::kMissing);

// The folder part of `path` ("." for a bare name), as bytes.
std::string FolderOf(const std::string& path);

// Writes all `size` bytes at the descriptor's position, retrying short writes
// and interrupted calls; returns 0 or the errno of the failing call.
int WriteAll(int fd, const char* data, std::size_t size);

}  // namespace PosixFile
