/*
 * Looks up, opens, creates and deletes files by path. The methods share no state: each asks the
 * system afresh, so one call's answer promises nothing to the next. Apart from the lstat that
 * begins deletefile, the checks here follow symbolic links and accept regular files only. Creation
 * is handed on to WritableFile::Open.
 */
#include "1_platform/text_file_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "1_platform/posix_file.h"

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

[[noreturn]] void NotAFile(const std::string& path, const struct stat& info) {
  throw FileError(path, "not a file", FaultOfFileType(info.st_mode));
}

// The file `path` names, through symbolic links; false when there is none.
bool StatFile(const std::string& path, struct stat& info) {
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool FileSystemObject::fileexists(const std::string& path) const {
  struct stat info {};
  return StatFile(path, info);
}

bool FileSystemObject::isreadonly(const std::string& path) const {
  struct stat info {};
  return StatFile(path, info) && (info.st_mode & kAnyWriteBit) == 0;
}

WritableFile FileSystemObject::createtextfile(const std::string& path) const {
  return WritableFile::Open(path);
}

FileFault FileSystemObject::WhyNotAFile(const std::string& path) const {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return FaultOfErrno(errno);
  return FaultOfFileType(info.st_mode);
}

SequentialFile FileSystemObject::opentextfile(const std::string& path) const {
  // Told apart before any open: opening a device may act on it.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) PosixFile::Fail(path, "cannot open", errno);
  if (!S_ISREG(info.st_mode)) NotAFile(path, info);
  // Opened without waiting, so that a file swapped for a pipe meanwhile
  // cannot hold the caller; refused below anyway.
  PosixFile::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) PosixFile::Fail(path, "cannot open", errno);
  // Checked again on the descriptor, which stays with one file whatever happens to the name after
  // the first stat.
  if (fstat(fd.get(), &info) != 0) PosixFile::Fail(path, "cannot open", errno);
  if (!S_ISREG(info.st_mode)) NotAFile(path, info);
  // Clears O_NONBLOCK, wanted only for the open; F_SETFL leaves the access mode alone.
  if (fcntl(fd.get(), F_SETFL, 0) != 0) PosixFile::Fail(path, "cannot open", errno);
  std::FILE* file = fdopen(fd.get(), "rb");
  if (file == nullptr) PosixFile::Fail(path, "cannot open", errno);
  // Closing the stream closes the descriptor too, so it is given up here, once fdopen has
  // succeeded; two owners would close it twice.
  fd.release();
  return SequentialFile(path, file);
}

void FileSystemObject::deletefile(const std::string& path) const {
  struct stat link {};
  // lstat sees the link itself, so a dangling link passes here and is refused below as not a file.
  if (lstat(path.c_str(), &link) != 0) {
    if (errno == ENOENT) throw FileError(path, "no such file", FileFault::kMissing);
    PosixFile::Fail(path, "cannot delete", errno, FileFault::kFolderReadOnly);
  }
  struct stat info {};
  if (!StatFile(path, info)) throw FileError(path, "not a file", WhyNotAFile(path));
  // unlink asks for write permission on the folder, not on the file, so the file's own bits are
  // tested here. For a link they are the target's.
  if ((info.st_mode & kAnyWriteBit) == 0)
    throw FileError(path, "the file is read-only", FileFault::kReadOnly);
  if (unlink(path.c_str()) != 0)
    PosixFile::Fail(path, "cannot delete", errno, FileFault::kFolderReadOnly);
}

std::int64_t FileSystemObject::filesize(const std::string& path) const {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) throw FileError(path, "no such file", FileFault::kMissing);
    PosixFile::Fail(path, "cannot read the size", errno);
  }
  if (!S_ISREG(info.st_mode)) NotAFile(path, info);
  return info.st_size;
}
