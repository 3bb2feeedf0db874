#include "1_platform/sequential_file.h"

#include <cerrno>
#include <cstdlib>

#include "1_platform/file_error.h"
#include "1_platform/posix_file.h"

SequentialFile::SequentialFile(std::string path, std::FILE* file)
    : path_(std::move(path)), file_(file) {}

SequentialFile::~SequentialFile() = default;

std::FILE* SequentialFile::Open() const {
  if (!file_) throw FileError(path_, "the file is closed");
  return file_.get();
}

std::string SequentialFile::readline() {
  std::FILE* file = Open();
  char* buffer = nullptr;
  std::size_t capacity = 0;
  errno = 0;
  const ssize_t got = getline(&buffer, &capacity, file);
  const std::unique_ptr<char, decltype(&std::free)> owned(buffer, &std::free);
  if (got < 0) {
    if (std::ferror(file)) PosixFile::Fail(path_, "cannot read", errno);
    throw FileError(path_, "read past the end of the file");
  }
  std::size_t length = static_cast<std::size_t>(got);
  if (length > 0 && buffer[length - 1] == '\n') --length;
  if (length > 0 && buffer[length - 1] == '\r') --length;
  return std::string(buffer, length);
}

bool SequentialFile::AtEndOfStream() {
  std::FILE* file = Open();
  errno = 0;
  const int next = std::getc(file);
  if (next == EOF) {
    if (std::ferror(file)) PosixFile::Fail(path_, "cannot read", errno);
    return true;
  }
  std::ungetc(next, file);
  return false;
}

std::string SequentialFile::read(std::int64_t count) {
  std::FILE* file = Open();
  if (count <= 0) return std::string();
  std::string text(static_cast<std::size_t>(count), '\0');
  errno = 0;
  const std::size_t got = std::fread(text.data(), 1, text.size(), file);
  if (got < text.size() && std::ferror(file)) PosixFile::Fail(path_, "cannot read", errno);
  text.resize(got);
  return text;
}

void SequentialFile::ReadAppend(std::string& text, std::int64_t count) {
  std::FILE* file = Open();
  if (count <= 0) return;
  const std::size_t start = text.size();
  text.resize(start + static_cast<std::size_t>(count));
  errno = 0;
  const std::size_t got = std::fread(text.data() + start, 1, text.size() - start, file);
  if (got < text.size() - start && std::ferror(file)) {
    text.resize(start);
    PosixFile::Fail(path_, "cannot read", errno);
  }
  text.resize(start + got);
}

void SequentialFile::Close() { file_.reset(); }
