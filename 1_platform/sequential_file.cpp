/*
 * Reads a file through a stdio stream that the object owns. The reading methods first call Open,
 * which throws once Close has reset the pointer, and then go on from the stream's current
 * position, so each call follows on from the last. errno is cleared before the stdio reads, and
 * ferror then tells a failure from the plain end of the file. A large ReadAppend goes round the
 * stream with pread on several threads and moves the stream on afterwards.
 */
#include "1_platform/sequential_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <unistd.h>

#include "1_platform/file_error.h"
#include "1_platform/posix_file.h"
#include "1_platform/worker_pool.h"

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
  // getline may allocate the buffer even when it fails, so it is owned before the checks that
  // throw.
  const std::unique_ptr<char, decltype(&std::free)> owned(buffer, &std::free);
  if (got < 0) {
    if (std::ferror(file)) PosixFile::Fail(path_, "cannot read", errno);
    throw FileError(path_, "read past the end of the file");
  }
  std::size_t length = static_cast<std::size_t>(got);
  if (length > 0 && buffer[length - 1] == '\n') --length;
  // Only one CR goes: "a\r\r\n" gives "a\r".
  if (length > 0 && buffer[length - 1] == '\r') --length;
  return std::string(buffer, length);
}

bool SequentialFile::AtEndOfStream() {
  std::FILE* file = Open();
  errno = 0;
  // The end of a file shows only when a read meets it, so one byte is taken and then pushed back.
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

namespace {

// A read of two pieces of this size or more is divided among the shared
// pool's threads, a piece or more each: the copy out of the system's cache is
// most of the time a large read takes.
constexpr std::size_t kPieceBytes = 2 * 1024 * 1024;

// Reads `count` bytes at `offset` of `fd` into `out`, fewer only at the end
// of the file; -1 with errno on a failure.
std::int64_t ReadAt(int fd, char* out, std::size_t count, off_t offset) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = pread(fd, out + got, count - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(got);
}

}  // namespace

void SequentialFile::ReadAppend(std::string& text, std::int64_t count) {
  std::FILE* file = Open();
  if (count <= 0) return;
  const std::size_t start = text.size();
  text.resize(start + static_cast<std::size_t>(count));
  // This is -1 where the stream has no position, as with a pipe; the fread below then does the
  // work.
  const long at = std::ftell(file);
  if (static_cast<std::size_t>(count) >= 2 * kPieceBytes && at >= 0) {
    // For 5 MiB and a pool of width 8, 5 / 2 gives 2 pieces, and the size, rounded up, is 2.5 MiB.
    // The last piece takes what is left.
    const std::size_t pieces = std::min<std::size_t>(WorkerPool::Shared().Width(),
                                                     static_cast<std::size_t>(count) / kPieceBytes);
    const std::size_t size = (static_cast<std::size_t>(count) + pieces - 1) / pieces;
    std::vector<std::int64_t> got(pieces);
    std::vector<int> failure(pieces);
    WorkerPool::Shared().Run(pieces, [&](std::size_t k) {
      const std::size_t begin = k * size;
      const std::size_t length = std::min(size, static_cast<std::size_t>(count) - begin);
      got[k] = ReadAt(fileno(file), text.data() + start + begin, length,
                      static_cast<off_t>(at) + static_cast<off_t>(begin));
      // errno belongs to each thread, so it is saved on the one where pread ran.
      failure[k] = got[k] < 0 ? errno : 0;
    });
    // The bytes read in one run from the start: a file that shrank meanwhile
    // ends at its first short piece.
    std::size_t total = 0;
    for (std::size_t k = 0; k < pieces; ++k) {
      if (failure[k] != 0) {
        // The caller's text gets its old length back before the throw.
        text.resize(start);
        PosixFile::Fail(path_, "cannot read", failure[k]);
      }
      total += static_cast<std::size_t>(got[k]);
      if (static_cast<std::size_t>(got[k]) <
          std::min(size, static_cast<std::size_t>(count) - k * size))
        break;
    }
    text.resize(start + total);
    // pread does not move the stream; without this the next read would return the same bytes
    // again.
    std::fseek(file, at + static_cast<long>(total), SEEK_SET);
    return;
  }
  errno = 0;
  const std::size_t got = std::fread(text.data() + start, 1, text.size() - start, file);
  if (got < text.size() - start && std::ferror(file)) {
    text.resize(start);
    PosixFile::Fail(path_, "cannot read", errno);
  }
  text.resize(start + got);
}

void SequentialFile::Close() { file_.reset(); }
