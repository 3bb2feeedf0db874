#pragma once

#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The full path of `name` inside the folder, as a byte string.
  std::string File(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// While it lives, no file of this process may grow past `bytes`: a write
// beyond fails with EFBIG as on a full disk, as long as the process ignores
// SIGXFSZ the way PrepareProcess makes it (the test mains call it), and is
// ended by the signal otherwise. The old limit comes back with it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(unsigned long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long old_soft_limit_ = 0;
};

// Points HOME and every XDG_*_HOME of this process at a fresh folder of its
// own, removed when the process ends, so that what the editor keeps for the
// user (settings of Qt, the memory, the journal, word lists) never reaches
// the real home or another test. Every test main calls it first.
void IsolateHome();

// Writes `bytes` to `path` exactly, replacing the file.
void WriteBytes(const std::string& path, const std::string& bytes);
// The exact bytes of the file at `path`; fails the test when it is unreadable.
std::string ReadBytes(const std::string& path);
// `text` with its one occurrence of `from` replaced by `to`; fails the test
// when `from` occurs never or more than once.
std::string Replaced(std::string text, const std::string& from, const std::string& to);
// The permission bits of `path`, as in chmod.
unsigned PermissionBits(const std::string& path);
