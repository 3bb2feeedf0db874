/*
 * Turns an errno or a file type into a FileFault, and joins path, cause and fault in one
 * exception. kFolderMissing, kReadOnly, kFolderReadOnly and kNotWritable come out of FaultOfErrno
 * only when a caller passes them as `denied` or `missing`, since the errno alone cannot tell them.
 */
#include "1_platform/file_error.h"

#include <sys/stat.h>

#include <cerrno>

FileFault FaultOfErrno(int err, FileFault denied, FileFault missing) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return missing;
    case EACCES:
    case EPERM:
      return denied;
    case EISDIR:
      return FileFault::kFolder;
    case EROFS:
      return FileFault::kReadOnlyDisk;
    case ENOSPC:
      return FileFault::kDiskFull;
    case EDQUOT:
      return FileFault::kQuotaFull;
    case EFBIG:
      return FileFault::kTooLarge;
    case ELOOP:
      return FileFault::kLinkLoop;
    case ENAMETOOLONG:
      return FileFault::kNameTooLong;
    case EIO:
      return FileFault::kDiskError;
    case EBUSY:
    case ETXTBSY:
      return FileFault::kBusy;
    default:
      return FileFault::kUnknown;
  }
}

FileFault FaultOfFileType(mode_t mode) {
  if (S_ISREG(mode)) return FileFault::kUnknown;
  if (S_ISDIR(mode)) return FileFault::kFolder;
  if (S_ISFIFO(mode)) return FileFault::kPipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileFault::kDevice;
  if (S_ISSOCK(mode)) return FileFault::kSocket;
  // A type that none of the tests knows gives kUnknown too, so that result does not prove a
  // regular file.
  return FileFault::kUnknown;
}

FileError::FileError(const std::string& path, const std::string& cause, FileFault fault,
                     int error_number)
    : std::runtime_error(path + ": " + cause),
      path_(path),
      fault_(fault),
      error_number_(error_number) {}
