#pragma once

#include <cstdint>
#include <string>

#include "1_platform/file_error.h"
#include "1_platform/sequential_file.h"
#include "1_platform/writable_file.h"

// The file layer every procedure that touches a file goes through. Files are
// single-byte text: one byte is one character, so sizes and counts are bytes
// and nothing is decoded. Paths are byte strings, passed to the system as
// they are, so names that are not valid UTF-8 work too; relative paths
// resolve against the working directory.
//
// Every failure throws FileError, whose what() names the file and the cause.
// It holds no state, so each procedure makes its own and may drop it at once.
class FileSystemObject {
 public:
  // True when `path` names an existing regular file, through symbolic links
  // (a folder is not a file, nor is a link loop).
  bool fileexists(const std::string& path) const;

  // Opens `path` for writing from its start; an existing file keeps its
  // content until the stream is closed (see WritableFile for how it is then
  // replaced), and a symbolic link is written through to its target. Throws
  // when the file exists but is not a regular file, when no write bit of its
  // permissions is set (whoever runs the program, root included), when the
  // symbolic links form a loop, or when the file cannot be made or its old
  // content cannot be kept.
  WritableFile createtextfile(const std::string& path) const;

  // Why `path` names no regular file (through symbolic links): kFolder,
  // kPipe, kDevice, kSocket, kMissing, or the fault of the failing stat;
  // kUnknown when it is a regular file. Looks without opening anything, so a
  // pipe or a device is never acted on.
  FileFault WhyNotAFile(const std::string& path) const;

  // Opens `path` for reading from its start. Throws when the file is missing,
  // unreadable, or not a regular file (a folder, a device or a pipe, which
  // could block the reader for ever), with the fault that says which; the
  // kind of file is decided before anything is opened.
  SequentialFile opentextfile(const std::string& path) const;

  // Removes the file at `path` (a symbolic link itself, not its target).
  // Throws when it is missing, is not a file, is read-only by its permission
  // bits, or cannot be removed.
  void deletefile(const std::string& path) const;

  // The size of the file at `path` in bytes. Throws when it is not a file.
  std::int64_t filesize(const std::string& path) const;

  // True when `path` names an existing file none of whose write permission
  // bits is set. False for a missing file.
  bool isreadonly(const std::string& path) const;
};
