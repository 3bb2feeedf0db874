#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "1_platform/file_error.h"

// A file of records that only grows: each record goes to the file with one
// write() before Append returns, so that it survives the process being
// killed; the data reaches the disk (fdatasync) on a worker thread within
// about a second, so that appending never waits for the disk. Each record is
// framed with its length and a checksum, so that a record torn by a crash or
// a power cut is told from a whole one and left out when the file is read.
// Create found the file held by another open log.
class LogInUse : public FileError {
 public:
  explicit LogInUse(const std::string& path) : FileError(path, "in use by another process") {}
};

class AppendLog {
 public:
  // Nothing open.
  AppendLog() = default;
  ~AppendLog();
  AppendLog(const AppendLog&) = delete;
  AppendLog& operator=(const AppendLog&) = delete;

  // Creates the file at `path` empty, replacing any file there, and the
  // folders above it that are missing (mode 0700, as the file is the user's
  // own work). The log holds a lock on the file while it is open, which the
  // system lets go when the process ends in any way, so that InUse tells a
  // log still being written from one left behind. Throws LogInUse, leaving
  // the file untouched, when another open log holds it; FileError when the
  // folder or the file cannot be made.
  void Create(const std::string& path);

  // True after a successful Create, until Close or Remove.
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // Appends `payload` as one record. Throws FileError when the write fails or
  // is short (a full disk, a file-size limit); the file then holds a torn
  // record at most, which reading leaves out, and the log stays open.
  void Append(std::string_view payload);

  // Makes everything appended so far reach the disk now, and closes the file.
  void Close();

  // Closes the file and removes it. Never throws: a file that cannot be
  // removed is left.
  void Remove();

  // True when an open log (of this process or another) holds the file at
  // `path`. False when there is no such file or it cannot be looked at.
  static bool InUse(const std::string& path);

  // The whole records of the file at `path`, in order, stopping at the first
  // torn or damaged one. Empty when there is no such file. Throws FileError
  // when the file is there but cannot be read.
  static std::vector<std::string> Read(const std::string& path);

 private:
  void SyncLoop();
  void StopSync();

  std::string path_;
  int fd_ = -1;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool dirty_ = false;
  bool stopping_ = false;
  std::thread syncer_;
};
