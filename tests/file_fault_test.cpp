// Why a file operation failed, as the file layer tells it: the kind of what
// stands at a name, decided without opening it, and the system's errors in
// the terms the windows put into words.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "1_platform/file_error.h"
#include "1_platform/text_file_service.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// A name for every kind of thing that is no regular file, and the fault each
// gives, from looking and from trying to read; a pipe without a writer and a
// device are never opened, so nothing blocks and nothing is read from them.
TEST(FileFaultTest, WhatIsNotAFileIsToldBeforeAnythingIsOpened) {
  TempDir dir;
  FileSystemObject fso;
  struct Case {
    const char* what;
    std::function<std::string()> make;
    FileFault fault;
  };
  const Case cases[] = {
      {"a file",
       [&] {
         WriteBytes(dir.File("a.po"), "x");
         return dir.File("a.po");
       },
       FileFault::kUnknown},
      {"nothing", [&] { return dir.File("missing.po"); }, FileFault::kMissing},
      {"below a file",
       [&] {
         WriteBytes(dir.File("f"), "x");
         return dir.File("f/a.po");
       },
       FileFault::kMissing},
      {"a folder",
       [&] {
         fs::create_directory(dir.path() / "d.po");
         return dir.File("d.po");
       },
       FileFault::kFolder},
      {"a pipe",
       [&] {
         ::mkfifo(dir.File("p.po").c_str(), 0600);
         return dir.File("p.po");
       },
       FileFault::kPipe},
      {"/dev/zero", [] { return std::string("/dev/zero"); }, FileFault::kDevice},
      {"a link to a device",
       [&] {
         fs::create_symlink("/dev/zero", dir.path() / "z.po");
         return dir.File("z.po");
       },
       FileFault::kDevice},
      {"a socket",
       [&] {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = dir.File("s.po");
         std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
         EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
         ::close(fd);
         return path;
       },
       FileFault::kSocket},
      {"a dangling link",
       [&] {
         fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling.po");
         return dir.File("dangling.po");
       },
       FileFault::kMissing},
      {"a loop of links",
       [&] {
         fs::create_symlink(dir.path() / "b.po", dir.path() / "l.po");
         fs::create_symlink(dir.path() / "l.po", dir.path() / "b.po");
         return dir.File("l.po");
       },
       FileFault::kLinkLoop},
      {"a name too long", [&] { return dir.File(std::string(300, 'n')); }, FileFault::kNameTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.make();
    EXPECT_EQ(fso.WhyNotAFile(path), c.fault);
    if (c.fault == FileFault::kUnknown) continue;
    try {
      fso.opentextfile(path);
      ADD_FAILURE() << "opened";
    } catch (const FileError& e) {
      EXPECT_EQ(e.fault(), c.fault) << e.what();
      EXPECT_EQ(e.path(), path);
    }
  }
}

// The errors of the system calls, each in the terms of what was being done.
TEST(FileFaultTest, EachErrnoStandsForItsFault) {
  struct Case {
    int err;
    FileFault denied;
    FileFault missing;
    FileFault fault;
  };
  const FileFault r = FileFault::kNotReadable;
  const FileFault m = FileFault::kMissing;
  const Case cases[] = {
      {ENOENT, r, m, FileFault::kMissing},
      {ENOENT, r, FileFault::kFolderMissing, FileFault::kFolderMissing},
      {ENOTDIR, r, FileFault::kFolderMissing, FileFault::kFolderMissing},
      {EACCES, r, m, FileFault::kNotReadable},
      {EACCES, FileFault::kFolderReadOnly, m, FileFault::kFolderReadOnly},
      {EPERM, FileFault::kNotWritable, m, FileFault::kNotWritable},
      {EISDIR, r, m, FileFault::kFolder},
      {EROFS, r, m, FileFault::kReadOnlyDisk},
      {ENOSPC, r, m, FileFault::kDiskFull},
      {EDQUOT, r, m, FileFault::kQuotaFull},
      {EFBIG, r, m, FileFault::kTooLarge},
      {ELOOP, r, m, FileFault::kLinkLoop},
      {ENAMETOOLONG, r, m, FileFault::kNameTooLong},
      {EIO, r, m, FileFault::kDiskError},
      {EBUSY, r, m, FileFault::kBusy},
      {ETXTBSY, r, m, FileFault::kBusy},
      {ESTALE, r, m, FileFault::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.err));
    EXPECT_EQ(FaultOfErrno(c.err, c.denied, c.missing), c.fault);
  }
}

// Writing onto a name that is not a file, into a folder that is gone, and
// past the file size limit fail with their faults and leave nothing behind.
TEST(FileFaultTest, WritingFailsWithItsFault) {
  TempDir dir;
  FileSystemObject fso;
  fs::create_directory(dir.path() / "folder.po");
  struct Case {
    const char* what;
    std::string path;
    FileFault fault;
  };
  const Case cases[] = {
      {"a folder", dir.File("folder.po"), FileFault::kFolder},
      {"a folder that is gone", dir.File("gone/a.po"), FileFault::kFolderMissing},
      {"below a file", dir.File("folder.po/../a.po/b.po"), FileFault::kFolderMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      WritableFile file = fso.createtextfile(c.path);
      file.write("x");
      file.Close();
      ADD_FAILURE() << "written";
    } catch (const FileError& e) {
      EXPECT_EQ(e.fault(), c.fault) << e.what();
    }
  }
  {
    FileSizeLimit full(16);
    try {
      WritableFile file = fso.createtextfile(dir.File("big.po"));
      file.write(std::string(100, 'x'));
      file.Close();
      ADD_FAILURE() << "written";
    } catch (const FileError& e) {
      EXPECT_EQ(e.fault(), FileFault::kTooLarge) << e.what();
      EXPECT_EQ(e.error_number(), EFBIG);
    }
  }
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++left;
  EXPECT_EQ(left, 1u) << "only the folder";
}

}  // namespace
