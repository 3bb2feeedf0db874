#pragma once

#include <sys/types.h>
#include <stdexcept>
#include <string>

// Why a file operation failed, in terms a translator can act on; the windows
// turn each into a line of their own.
enum class FileFault {
  kUnknown,         // none below; error_number() may still tell the system's cause
  kMissing,         // no file of that name (any more)
  kFolderMissing,   // the folder the file was to go into does not exist
  kFolder,          // the name is a folder, not a file
  kPipe,            // a named pipe (FIFO)
  kDevice,          // a character or block device, such as /dev/zero
  kSocket,          // a socket
  kReadOnly,        // the file's permission bits allow no writing
  kFolderReadOnly,  // the folder takes no new file from this user
  kNotReadable,     // this user may not read the file (or reach its folder)
  kNotWritable,     // this user may not write the file, though it has write bits
  kReadOnlyDisk,    // the file system is mounted read-only
  kDiskFull,        // no space left on the device
  kQuotaFull,       // the user's disk quota is used up
  kTooLarge,        // the file would pass the size limit for files (ulimit -f)
  kLinkLoop,        // the symbolic links form a loop
  kNameTooLong,     // the name, or a part of it, is too long
  kDiskError,       // the device reported an input/output error
  kBusy,            // the file or its mount is in use
};

// The fault an errno stands for when a file at a path could not be worked
// on; `denied` is the fault for EACCES and EPERM, which depend on what was
// being done (reading, writing, or making a file in a folder), and
// `missing` the one for ENOENT and ENOTDIR.
FileFault FaultOfErrno(int err, FileFault denied = FileFault::kNotReadable,
                       FileFault missing = FileFault::kMissing);

// The fault that the file type in `mode` (a stat st_mode) stands for when a
// regular file was wanted; kUnknown for a regular file itself.
FileFault FaultOfFileType(mode_t mode);

// A file operation that failed. what() reads "<path>: <cause>", so a message
// built from it always says which file failed and why; fault() says why in a
// form the windows can put in the user's words.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& path, const std::string& cause,
            FileFault fault = FileFault::kUnknown, int error_number = 0);

  // The file the failed operation was given, as the caller passed it.
  const std::string& path() const noexcept { return path_; }
  FileFault fault() const noexcept { return fault_; }
  // The errno of the failing call; 0 when the failure was none of the system's.
  int error_number() const noexcept { return error_number_; }

 private:
  std::string path_;
  FileFault fault_;
  int error_number_;
};
