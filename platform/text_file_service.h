#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_error.h"

// The file layer every procedure that touches a file goes through. Files are
// single-byte text: one byte is one character, so sizes and counts are bytes
// and nothing is decoded. Paths are byte strings in the system's encoding;
// relative paths resolve against the working directory.
//
// Every failure throws FileError, whose what() names the file and the cause.

// An open file, either read from its start or written from its start. A stream
// is owned by whoever opened it and is closed when it goes out of scope.
class TextStream {
 public:
  TextStream(TextStream&&) noexcept;
  TextStream& operator=(TextStream&&) noexcept;
  // A write stream that was never closed is discarded: the file it was to
  // replace stays exactly as it was.
  ~TextStream();

  // Reading. The next line without its line end: a line ends at LF, and a CR
  // right before that LF (or before the end of the file) is dropped too. A
  // lone CR elsewhere stays in the line. Throws when nothing is left to read.
  std::string readline();
  // True when nothing is left to read.
  bool AtEndOfStream();
  // The next `count` characters, fewer only when the file ends first.
  std::string read(std::int64_t count);

  // Writing. Appends `text` as it stands, adding no line end.
  void write(const std::string& text);
  // Appends `text` and then CR LF.
  void writeline(const std::string& text);

  // Closes the stream. For a write stream this is the moment the file is
  // replaced, in one step, by everything written; it throws if that fails,
  // and then the old file is still whole. Closing twice does nothing.
  void Close();

 private:
  friend class FileSystemObject;
  struct Impl;
  explicit TextStream(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Tests and changes files by path. It holds no state, so each procedure makes
// its own and may drop it at once.
class FileSystemObject {
 public:
  // Read mode for opentextfile.
  static constexpr int kForReading = 1;

  // True when `path` names an existing file (a folder is not a file).
  bool fileexists(const std::string& path) const;

  // Opens `path` for writing from its start. Nothing reaches the disk until the
  // stream is closed: then a file that exists is replaced whole, keeping its
  // permission bits, and a symbolic link is written through to its target.
  // Throws when `overwrite` is false and the file exists, when the file exists
  // but no write bit of its permissions is set (whoever runs the program,
  // root included), when `unicode` is true (not supported), or when the file
  // cannot be made in its folder.
  TextStream createtextfile(const std::string& path, bool overwrite, bool unicode) const;

  // Opens `path` for reading from its start. Only kForReading is supported;
  // `create` must be false. Throws when the file is missing or unreadable.
  TextStream opentextfile(const std::string& path, int iomode, bool create) const;

  // Removes the file at `path`. Throws when it is missing, is not a file, is
  // read-only by its permission bits, or cannot be removed.
  void deletefile(const std::string& path) const;

  // The size of the file at `path` in bytes. Throws when it is not a file.
  std::int64_t filesize(const std::string& path) const;

  // True when `path` names an existing file none of whose write permission
  // bits is set. False for a missing file.
  bool isreadonly(const std::string& path) const;
};
