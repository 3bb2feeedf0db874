#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What a file was when the editor last read or wrote it: enough to tell
// later whether someone else has changed it since.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;  // modification time, nanoseconds since the epoch
  std::uint64_t hash = 0;        // of the whole content

  // The stamp of the file at `path`, whose content is `content` as just read
  // or written; nothing when the file cannot be examined.
  static std::optional<FileStamp> Of(const std::string& path, const std::string& content);

  // The stamp of the file at `path`, reading its content; nothing when it
  // cannot be read.
  static std::optional<FileStamp> Read(const std::string& path);

  // True when the file at `path` no longer holds what this stamp recorded: its
  // size or content differ, or it is gone or unreadable. A file of the same
  // size is read and its hash compared, whatever its modification time says:
  // a rewrite within the file system's time resolution keeps the time, and a
  // file touched without a change of content has not changed.
  bool ChangedOnDisk(const std::string& path) const;
};
