#include "1_platform/writable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "1_platform/file_error.h"
#include "1_platform/posix_file.h"

namespace {

using PosixFile::Fail;
using PosixFile::UniqueFd;

constexpr std::size_t kCopyBlock = 1 << 16;

mode_t ModeBits(const struct stat& info) { return info.st_mode & 07777; }

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A fresh file from `pattern`, whose last six characters are XXXXXX and
// become the name's own; sets errno and returns an invalid descriptor when
// none can be made.
UniqueFd MakeUnique(std::string& pattern) { return UniqueFd(mkostemp(pattern.data(), O_CLOEXEC)); }

// Copies the whole content of `from`, from its start, to `to` at its position;
// returns 0 or the errno of the failing call.
int CopyContent(int from, int to) {
  std::string block(kCopyBlock, '\0');
  for (off_t offset = 0;;) {
    const ssize_t got = pread(from, block.data(), block.size(), offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    if (const int err = PosixFile::WriteAll(to, block.data(), static_cast<std::size_t>(got)))
      return err;
    offset += got;
  }
}

// The names of the extended attributes of the file at `path`, or of `fd`
// when `path` is null; false when they cannot be listed. A file system
// without them lists none.
bool AttributeNames(const char* path, int fd, std::set<std::string>& names) {
  names.clear();
  ssize_t size = path ? listxattr(path, nullptr, 0) : flistxattr(fd, nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  std::string list(static_cast<std::size_t>(size), '\0');
  size =
      path ? listxattr(path, list.data(), list.size()) : flistxattr(fd, list.data(), list.size());
  if (size < 0) return false;
  list.resize(static_cast<std::size_t>(size));
  for (std::size_t start = 0; start < list.size();) {
    const std::string name = list.c_str() + start;
    start += name.size() + 1;
    names.insert(name);
  }
  return true;
}

// Gives `fd` exactly the extended attributes of the file at `from`, dropping
// any the new file got from its folder (a default ACL); false when one cannot
// be read, set or dropped.
bool CopyExtendedAttributes(const std::string& from, int fd) {
  std::set<std::string> names;
  std::set<std::string> made;
  if (!AttributeNames(from.c_str(), -1, names) || !AttributeNames(nullptr, fd, made)) return false;
  for (const std::string& name : made)
    if (names.count(name) == 0 && fremovexattr(fd, name.c_str()) != 0) return false;
  for (const std::string& name : names) {
    ssize_t length = getxattr(from.c_str(), name.c_str(), nullptr, 0);
    if (length < 0) return false;
    std::string value(static_cast<std::size_t>(length), '\0');
    length = getxattr(from.c_str(), name.c_str(), value.data(), value.size());
    if (length < 0) return false;
    if (fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(length), 0) != 0)
      return false;
  }
  return true;
}

// Gives `fd` the owner and group of `old`; false when this process may not.
bool CarryOwnership(int fd, const struct stat& old) {
  struct stat made {};
  if (fstat(fd, &made) != 0) return false;
  if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return true;
  return fchown(fd, old.st_uid, old.st_gid) == 0;
}

// Makes a rename of the folder's entries last: without it a crash soon after
// the save could bring back the old name's content.
void SyncFolder(const std::string& path, const std::string& folder) {
  UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return;  // a folder this user may not read cannot be synced
  if (fsync(dir.get()) != 0 && errno == EIO) Fail(path, "cannot sync the folder", EIO);
}

// Follows symbolic links from `path` to the name they end at, which may not
// exist yet. Throws when the links form a loop.
std::string FollowLinks(const std::string& path) {
  constexpr int kMostLinks = 40;
  std::string current = path;
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0) {
      if (errno == ELOOP)
        throw FileError(path, "the symbolic links form a loop", FileFault::kLinkLoop);
      return current;
    }
    if (!S_ISLNK(info.st_mode)) return current;
    if (hops == kMostLinks)
      throw FileError(path, "the symbolic links form a loop", FileFault::kLinkLoop);
    std::string target(4096, '\0');
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length <= 0) Fail(path, "cannot follow the symbolic link", length < 0 ? errno : ENOENT);
    target.resize(static_cast<std::size_t>(length));
    current = target.front() == '/' ? target : PosixFile::FolderOf(current) + "/" + target;
  }
}

// Overwrites an existing file in place, with a copy of its old content kept
// aside until the new content is complete, and put back if it never is.
class InPlace {
 public:
  // Opens `target` for writing and copies its content aside. Throws FileError
  // for `path` when either fails; the file is then untouched.
  InPlace(std::string path, const std::string& target, const struct stat& old)
      : path_(std::move(path)), old_(old) {
    out_ = UniqueFd(open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!out_.valid()) Fail(path_, "cannot write", errno, FileFault::kNotWritable);
    UniqueFd in(open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!in.valid()) Fail(path_, "cannot keep a copy of the old content", errno);
    backup_path_ = PosixFile::FolderOf(target) + "/.trbak-XXXXXX";
    backup_ = MakeUnique(backup_path_);
    if (!backup_.valid()) {
      std::error_code ignored;
      backup_path_ =
          (std::filesystem::temp_directory_path(ignored) / "translate-backup-XXXXXX").string();
      backup_ = MakeUnique(backup_path_);
    }
    if (!backup_.valid())
      Fail(path_, "cannot keep a copy of the old content", errno, FileFault::kFolderReadOnly);
    int err = CopyContent(in.get(), backup_.get());
    if (err == 0 && fsync(backup_.get()) != 0) err = errno;
    if (err != 0) {
      unlink(backup_path_.c_str());
      Fail(path_, "cannot keep a copy of the old content", err);
    }
  }
  InPlace(const InPlace&) = delete;
  InPlace& operator=(const InPlace&) = delete;
  ~InPlace() {
    if (!backup_path_.empty()) Restore();
  }

  int out() const { return out_.get(); }

  // Throws, after putting the old content back, when `err` is a failure.
  void Check(int err, const char* doing) {
    if (err != 0)
      throw FileError(path_, std::string(doing) + ": " + std::strerror(err) + Restore(),
                      FaultOfErrno(err, FileFault::kNotWritable), err);
  }

  // Ends the file after what was written and drops the copy; throws, after
  // putting the old content back, when that fails.
  void Finish() {
    const off_t end = lseek(out_.get(), 0, SEEK_CUR);
    Check(end < 0 ? errno : 0, "cannot write");
    Check(ftruncate(out_.get(), end) != 0 ? errno : 0, "cannot write");
    // A write by a process without the right to keep them clears the set-id
    // bits; the owner may set them again.
    struct stat now {};
    if (fstat(out_.get(), &now) == 0 && ModeBits(now) != ModeBits(old_))
      (void)fchmod(out_.get(), ModeBits(old_));
    Check(fsync(out_.get()) != 0 ? errno : 0, "cannot write");
    unlink(backup_path_.c_str());
    backup_path_.clear();
  }

 private:
  // Puts the old content back; returns the note to add to the error: empty,
  // or where the old content is kept when even that failed.
  std::string Restore() noexcept {
    const bool restored = lseek(out_.get(), 0, SEEK_SET) == 0 &&
                          CopyContent(backup_.get(), out_.get()) == 0 &&
                          ftruncate(out_.get(), old_.st_size) == 0 && fsync(out_.get()) == 0;
    std::string note;
    if (restored)
      unlink(backup_path_.c_str());
    else
      note = "; the old content is kept in " + backup_path_;
    backup_path_.clear();
    return note;
  }

  std::string path_;
  struct stat old_;
  UniqueFd out_;
  UniqueFd backup_;
  std::string backup_path_;  // empty once nothing is left to put back
};

}  // namespace

struct WritableFile::Impl {
  std::string path;    // as the caller gave it, for the errors
  std::string target;  // the file written, symbolic links followed
  bool existed = false;
  struct stat old {};
  // Replacing by rename: the new file beside the old one.
  UniqueFd temp;
  std::string temp_path;
  // Writing in place.
  std::unique_ptr<InPlace> in_place;
  bool closed = false;

  ~Impl() { RemoveLeftovers(); }

  // Removes the temporary file and undoes an unfinished write in place (the
  // old content comes back); the file counts as closed afterwards.
  void RemoveLeftovers() noexcept {
    if (!temp_path.empty()) unlink(temp_path.c_str());
    temp_path.clear();
    in_place.reset();  // puts the old content back
    closed = true;
  }

  void Require() const {
    if (closed) throw FileError(path, "the file is closed");
  }

  // Tries the rename path; false when the old file cannot be replaced by a
  // new one without losing something, and nothing was made.
  bool StartReplacing() {
    temp_path = PosixFile::FolderOf(target) + "/.tr-XXXXXX";
    temp = MakeUnique(temp_path);
    if (!temp.valid()) {
      const int err = errno;
      temp_path.clear();
      if (!existed)
        Fail(path, "cannot create", err, FileFault::kFolderReadOnly, FileFault::kFolderMissing);
      return false;
    }
    if (existed &&
        (!CarryOwnership(temp.get(), old) || !CopyExtendedAttributes(target, temp.get()))) {
      unlink(temp_path.c_str());
      temp_path.clear();
      temp = UniqueFd();
      return false;
    }
    return true;
  }

  void CommitReplacement() {
    int err = fchmod(temp.get(), existed ? ModeBits(old) : NewFileMode()) != 0 ? errno : 0;
    if (err == 0 && fsync(temp.get()) != 0) err = errno;
    if (err != 0) {
      RemoveLeftovers();
      Fail(path, "cannot write", err, FileFault::kNotWritable);
    }
    if (rename(temp_path.c_str(), target.c_str()) == 0) {
      temp_path.clear();
      temp.close();
      closed = true;
      SyncFolder(path, PosixFile::FolderOf(target));
      return;
    }
    err = errno;
    if (!existed || (err != EBUSY && err != EXDEV && err != EPERM && err != EACCES)) {
      RemoveLeftovers();
      Fail(path, "cannot replace the file", err, FileFault::kFolderReadOnly);
    }
    // The name cannot be replaced (a mount point, say), but the file can still
    // be written: copy the new content over it.
    try {
      InPlace writer(path, target, old);
      writer.Check(CopyContent(temp.get(), writer.out()), "cannot write");
      writer.Finish();
    } catch (...) {
      RemoveLeftovers();
      throw;
    }
    RemoveLeftovers();
  }
};

WritableFile::WritableFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WritableFile::WritableFile(WritableFile&&) noexcept = default;
WritableFile& WritableFile::operator=(WritableFile&&) noexcept = default;
WritableFile::~WritableFile() = default;

WritableFile WritableFile::Open(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->target = FollowLinks(path);
  if (stat(impl->target.c_str(), &impl->old) == 0) {
    impl->existed = true;
    if (!S_ISREG(impl->old.st_mode))
      throw FileError(path, "not a file", FaultOfFileType(impl->old.st_mode));
    if ((impl->old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
      throw FileError(path, "the file is read-only", FileFault::kReadOnly);
  } else if (errno != ENOENT) {
    Fail(path, "cannot create", errno, FileFault::kFolderReadOnly, FileFault::kFolderMissing);
  }
  // A second hard link would keep the old content after a rename.
  if (!(impl->existed && impl->old.st_nlink > 1) && impl->StartReplacing())
    return WritableFile(std::move(impl));
  impl->in_place = std::make_unique<InPlace>(path, impl->target, impl->old);
  return WritableFile(std::move(impl));
}

void WritableFile::write(const std::string& text) {
  Impl& s = *impl_;
  s.Require();
  if (s.in_place) {
    const int err = PosixFile::WriteAll(s.in_place->out(), text.data(), text.size());
    if (err != 0) {
      s.closed = true;
      s.in_place->Check(err, "cannot write");
    }
    return;
  }
  if (const int err = PosixFile::WriteAll(s.temp.get(), text.data(), text.size())) {
    s.RemoveLeftovers();
    Fail(s.path, "cannot write", err, FileFault::kNotWritable);
  }
}

void WritableFile::writeline(const std::string& text) {
  write(text);
  write("\r\n");
}

void WritableFile::Close() {
  if (!impl_ || impl_->closed) return;
  Impl& s = *impl_;
  if (!s.in_place) {
    s.CommitReplacement();
    return;
  }
  s.closed = true;
  s.in_place->Finish();
  s.in_place.reset();
}
