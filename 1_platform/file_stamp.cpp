#include "1_platform/file_stamp.h"

#include <sys/stat.h>

#include <functional>
#include <string_view>

#include "1_platform/text_file_service.h"

namespace {

// Enough to tell one content from a changed one, and several times faster
// than a hash taken byte by byte: a save stamps every byte it writes.
std::uint64_t Hash(const std::string& content) {
  return std::hash<std::string_view>()(std::string_view(content));
}

bool Stat(const std::string& path, std::int64_t& size, std::int64_t& modified_ns) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size = static_cast<std::int64_t>(info.st_size);
  modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

std::optional<std::string> Content(const std::string& path) {
  try {
    FileSystemObject fso;
    SequentialFile file = fso.opentextfile(path);
    std::string text = file.read(fso.filesize(path));
    // A file still growing while it is read is not what was stamped.
    if (!file.AtEndOfStream()) return std::nullopt;
    return text;
  } catch (const FileError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<FileStamp> FileStamp::Of(const std::string& path, const std::string& content) {
  FileStamp stamp;
  if (!Stat(path, stamp.size, stamp.modified_ns)) return std::nullopt;
  stamp.hash = Hash(content);
  return stamp;
}

std::optional<FileStamp> FileStamp::Read(const std::string& path) {
  const std::optional<std::string> content = Content(path);
  if (!content) return std::nullopt;
  return Of(path, *content);
}

bool FileStamp::ChangedOnDisk(const std::string& path) const {
  std::int64_t now_size = 0;
  std::int64_t now_modified = 0;
  if (!Stat(path, now_size, now_modified)) return true;
  if (now_size != size) return true;
  // An unchanged time proves nothing: a write within the file system's time
  // resolution, or one that sets the time back, keeps it. The content decides.
  const std::optional<std::string> content = Content(path);
  return !content || Hash(*content) != hash;
}
