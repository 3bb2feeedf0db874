#pragma once

#include <stdexcept>
#include <string>

// A file operation that failed. what() reads "<path>: <cause>", so a message
// built from it always says which file failed and why.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& path, const std::string& cause);

  // The file the failed operation was given, as the caller passed it.
  const std::string& path() const noexcept { return path_; }

 private:
  std::string path_;
};
