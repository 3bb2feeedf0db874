#pragma once

#include <memory>
#include <string>

// A file written from its start. Made by FileSystemObject::createtextfile and
// owned by whoever opened it. Nothing of the old content is lost until Close
// succeeds: then the file holds exactly what was written. Every failure
// throws FileError naming the file.
//
// How the file is replaced:
// - Normally what is written goes to a new file beside the old one (a short
//   hidden name, ".tr-" and six characters, fit for any name the folder
//   allows), which takes the old file's owner and group, all its mode bits
//   (set-id bits included) and its extended attributes, and is then renamed
//   over it. This is atomic: at every moment the name holds the old or the
//   new content whole, and the folder is synced after the rename.
// - In place, where a rename would lose something: the file has more than
//   one hard link (a rename would split them), its folder takes no new file
//   for this user, the new file cannot be given the old one's owner, group
//   or attributes, or the rename is refused (a mount point gives EBUSY). Then
//   the old content is first copied aside, beside the file as
//   ".trbak-XXXXXX" or in the temporary folder when the folder cannot hold
//   it, and the file itself is overwritten. A failed write puts the old
//   content back. This is not atomic: should the process die while it writes,
//   the file is left part written and the copy aside holds the old content.
// A new file is made by the same rename, with the mode bits 0666 less the
// umask. A write past the file-size limit fails with EFBIG as long as SIGXFSZ
// is ignored (see PrepareProcess).
class WritableFile {
 public:
  WritableFile(WritableFile&&) noexcept;
  WritableFile& operator=(WritableFile&&) noexcept;
  // A file never closed is discarded: the old file stays exactly as it was.
  ~WritableFile();

  // Appends `text` as it stands, adding no line end.
  void write(const std::string& text);
  // Appends `text` and then CR LF.
  void writeline(const std::string& text);

  // Replaces the file by everything written, as described above; throws if
  // that fails, and the old content is then whole. Closing twice does nothing.
  void Close();

 private:
  friend class FileSystemObject;
  struct Impl;
  explicit WritableFile(std::unique_ptr<Impl> impl);
  // See FileSystemObject::createtextfile.
  static WritableFile Open(const std::string& path);
  std::unique_ptr<Impl> impl_;
};
