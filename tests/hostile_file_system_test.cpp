// Saving into file systems as they are found: files of other users, odd mode
// bits, extended attributes, hard and symbolic links, folders the user cannot
// write, mount points, long and non-UTF-8 names and a file-size limit. Each
// save must leave the file with the new content and everything else it was,
// or fail and leave it exactly as it was, with nothing left behind. The suite
// runs as root and again as an ordinary user (tests/as_ordinary_user.sh).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "1_platform/file_error.h"
#include "1_platform/file_stamp.h"
#include "1_platform/process_setup.h"
#include "1_platform/text_file_service.h"
#include "3_catalog/catalog.h"
#include "3_catalog/pot_mod.h"
#include "tests/po_fixtures.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody
constexpr gid_t kOtherGroup = 65534;

// Uses the effective user, the one the kernel checks permissions against. Tests that must give
// files to other users skip themselves when this is false.
bool IsRoot() { return geteuid() == 0; }

// Follows symbolic links, so it describes the file a link ends at. On failure it records a test
// failure and returns a zeroed struct, and the test goes on.
struct stat Stat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info;
}

// Replaces the content of `path` through the file layer.
void Replace(const std::string& path, const std::string& text) {
  // Errors are not caught here: the test of link loops relies on a FileError getting out of this
  // helper.
  FileSystemObject fso;
  WritableFile out = fso.createtextfile(path);
  out.write(text);
  out.Close();
}

// The names in `folder`, which should be only those the test made.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  // The iterator leaves out only the . and .. entries, so a leftover temporary file shows up even
  // when its name starts with a dot.
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The value of the extended attribute `name`, or "(none)".
std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  // The value comes back without a terminating zero, so its length is needed to build the string.
  // A missing attribute, a file system without attributes and a value over 256 bytes all give
  // "(none)".
  const ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
  return length < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(length));
}

// Runs `body` in a child process and returns what it returned: an empty text
// for success, else what went wrong. A child ended by a signal returns
// "signal N".
std::string InChild(const std::function<std::string()>& body) {
  // The pipe carries the result text back. The fork keeps whatever the body does to its user,
  // signal handling or mounts away from the test process. A failed EXPECT inside the body would be
  // lost with the child, so bodies report through their returned text.
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    std::string result;
    // An exception must not escape in the child, where it would unwind into a second copy of the
    // test runner.
    try {
      result = body();
    } catch (const std::exception& e) {
      result = std::string("exception: ") + e.what();
    }
    (void)!write(pipe_fds[1], result.data(), result.size());
    // Leaves without running destructors or exit handlers, so the child's copies of the test's
    // objects do not clean up things the parent still uses, and buffered output is not printed
    // twice.
    _exit(0);
  }
  // The parent has to close its own copy of the write end, or the read below would never see the
  // end of the data.
  close(pipe_fds[1]);
  std::string result;
  char buffer[512];
  // The pipe is emptied before waiting for the child. The other way round, a child blocked on a
  // full pipe and a waiting parent would hang each other.
  for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, static_cast<std::size_t>(got));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal outranks any text received, since a killed child did not finish its report.
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return result;
}

// Drops from root to the other user in a child; false when that fails.
bool BecomeOtherUser() {
  // The groups go first, because a process that has given up user 0 may no longer change them.
  // Setting the real, effective and saved ids together leaves no way back to root, which is why
  // this belongs in a child.
  return setgroups(0, nullptr) == 0 && setresgid(kOtherGroup, kOtherGroup, kOtherGroup) == 0 &&
         setresuid(kOtherUser, kOtherUser, kOtherUser) == 0;
}

TEST(HostileFileSystemTest, ASaveKeepsEveryModeBitAndExtendedAttribute) {
  TempDir dir;
  // Beyond plain permissions, 0464 denies its owner writing, 02664 has the setgid bit, 04755
  // setuid, 06775 both and 01644 the sticky bit.
  const mode_t modes[] = {0644, 0464, 0600, 0666, 0620, 02664, 04755, 06775, 01644};
  for (const mode_t mode : modes) {
    const std::string path = dir.File("f.po");
    WriteBytes(path, "old");
    // The mode is set after writing because a mode given at creation is cut by the umask, and
    // writing to a file can clear its setuid and setgid bits.
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    // Not every file system takes user attributes, and an ordinary owner cannot set one on a file
    // without write permission such as 0464. The result is therefore remembered, and the attribute
    // is checked later only if it was set.
    const bool has_attribute = setxattr(path.c_str(), "user.origin", "kept", 4, 0) == 0;
    const struct stat before = Stat(path);

    Replace(path, "new");

    const struct stat after = Stat(path);
    EXPECT_EQ(ReadBytes(path), "new") << std::oct << mode;
    // The mask keeps the twelve permission bits, special ones included, and drops the file type
    // that st_mode also holds.
    EXPECT_EQ(after.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(after.st_uid, before.st_uid) << std::oct << mode;
    EXPECT_EQ(after.st_gid, before.st_gid) << std::oct << mode;
    if (has_attribute) {
      EXPECT_EQ(Attribute(path, "user.origin"), "kept") << std::oct << mode;
    }
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"f.po"}) << std::oct << mode;
    // Removing the file gives the next mode a new one, with no attribute or bits carried over.
    fs::remove(path);
  }
}

// Root saving another user's file, and that user saving a file of root's that
// everyone may write: neither may take the file over.
TEST(HostileFileSystemTest, AFileOfAnotherUserKeepsItsOwnerAndGroup) {
  if (!IsRoot()) GTEST_SKIP() << "making files of another user needs root";
  TempDir dir;
  // The other user must be able to reach the folder and create files in it, so replacing the file
  // by a new one is open to them as well. That is the route that would change the owner.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string theirs = dir.File("theirs.po");
  WriteBytes(theirs, "old");
  ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherGroup), 0);
  Replace(theirs, "new by root");
  EXPECT_EQ(ReadBytes(theirs), "new by root");
  EXPECT_EQ(Stat(theirs).st_uid, kOtherUser);
  EXPECT_EQ(Stat(theirs).st_gid, kOtherGroup);

  const std::string roots = dir.File("roots.po");
  WriteBytes(roots, "old");
  ASSERT_EQ(chmod(roots.c_str(), 0666), 0);
  // Runs in a child because dropping root cannot be undone and the rest of the test still needs
  // it.
  EXPECT_EQ(InChild([&] {
              if (!BecomeOtherUser()) return std::string("cannot change user");
              Replace(roots, "new by another");
              return std::string();
            }),
            "");
  EXPECT_EQ(ReadBytes(roots), "new by another");
  // A new file made by the other user would belong to them, and they could not give it to root.
  // User 0 here shows that the existing file was written into.
  EXPECT_EQ(Stat(roots).st_uid, 0u);
  EXPECT_EQ(Stat(roots).st_gid, 0u);
  EXPECT_EQ(Stat(roots).st_mode & 07777, 0666u);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"roots.po", "theirs.po"}));
}

TEST(HostileFileSystemTest, AFileInASetgidFolderKeepsItsOwnGroup) {
  if (!IsRoot()) GTEST_SKIP() << "giving a folder another group needs root";
  TempDir dir;
  ASSERT_EQ(chown(dir.path().c_str(), 0, kOtherGroup), 0);
  // With the setgid bit on the folder, files created in it take the folder's group instead of the
  // creator's. A replacement file would start with group 65534.
  ASSERT_EQ(chmod(dir.path().c_str(), 02775), 0);
  const std::string path = dir.File("f.po");
  WriteBytes(path, "old");
  // The file has just inherited the folder's group, so it is given group 0 explicitly to make the
  // two differ before the save.
  ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
  Replace(path, "new");
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(Stat(path).st_gid, 0u);
}

TEST(HostileFileSystemTest, EveryHardLinkSeesTheSave) {
  // The number counts all names of the file, the first included, so the loops that make and check
  // the other links start at 1.
  for (const int names : {2, 3}) {
    TempDir dir;
    const std::string path = dir.File("f.po");
    auto catalog = LoadText(dir, ManyEntries(3), "f.po");
    for (int i = 1; i < names; ++i)
      fs::create_hard_link(path, dir.File("other" + std::to_string(i) + ".po"));
    const ino_t inode = Stat(path).st_ino;
    catalog->MsgStrs.at(1) = "linked";

    PotMod::SavePo(path, *catalog);

    const std::string saved = ReadBytes(path);
    EXPECT_NE(saved.find("msgstr \"linked\""), std::string::npos) << names;
    // Renaming a new file over the path would give it a new inode and leave the other links with
    // the old text, so the inode and link count must both stay.
    EXPECT_EQ(Stat(path).st_ino, inode) << names;
    EXPECT_EQ(Stat(path).st_nlink, static_cast<nlink_t>(names)) << names;
    for (int i = 1; i < names; ++i)
      EXPECT_EQ(ReadBytes(dir.File("other" + std::to_string(i) + ".po")), saved) << names;
    EXPECT_EQ(Names(dir.path()).size(), static_cast<std::size_t>(names)) << names;
  }
}

// The in-place writes (hard links; a writable file in a folder the user
// cannot write) and the replacing one each fail under the file-size limit and
// must put everything back, leaving no copy behind, here or in the temporary
// folder.
TEST(HostileFileSystemTest, AFailedSaveLeavesTheOldContentAndNothingElse) {
  struct Case {
    const char* name;
    bool hard_link;
    bool read_only_folder;
  };
  // The two flags combine into four rows. Mode 0555 does not hold root back, so the read-only
  // folder rows are a real obstacle only in the run as an ordinary user.
  const Case cases[] = {
      {"replaced", false, false},
      {"hard link", true, false},
      {"read-only folder", false, true},
      {"hard link in a read-only folder", true, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // TMPDIR points at this empty folder during the saves, so a copy left in the temporary folder
    // is noticed too.
    TempDir temporary;
    const std::string folder = dir.File("catalogs");
    fs::create_directory(folder);
    const std::string path = folder + "/f.po";
    auto catalog = LoadText(dir, ManyEntries(300), "catalogs/f.po");
    if (c.hard_link) fs::create_hard_link(path, folder + "/other.po");
    const std::string original = ReadBytes(path);
    for (int s = 0; s < 300; ++s)
      catalog->MsgStrs.at(s) = "a much longer translation " + std::to_string(s);
    if (c.read_only_folder) {
      ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    }
    // Taken after the links are made and before the first save, so it lists exactly the names that
    // may be there afterwards.
    const std::set<std::string> names = Names(folder);
    setenv("TMPDIR", temporary.path().c_str(), 1);

    bool failed = false;
    {
      // A limit 100 bytes above the old size leaves room to put the old content back but not for
      // 300 longer translations. The inner block ends the limit before the checks and the second
      // save.
      FileSizeLimit full_disk(original.size() + 100);
      try {
        PotMod::SavePo(path, *catalog);
      } catch (const FileError& e) {
        failed = true;
        // The error has to name the catalog the user was saving, not some temporary file used on
        // the way.
        EXPECT_EQ(e.path(), path) << c.name;
      }
    }
    EXPECT_TRUE(failed) << c.name;
    EXPECT_EQ(ReadBytes(path), original) << c.name;
    if (c.hard_link) {
      EXPECT_EQ(ReadBytes(folder + "/other.po"), original) << c.name;
    }
    EXPECT_EQ(Names(folder), names) << c.name;
    EXPECT_TRUE(fs::is_empty(temporary.path())) << c.name;

    // With room again the same save goes through, by the same route.
    PotMod::SavePo(path, *catalog);
    EXPECT_NE(ReadBytes(path).find("msgstr \"a much longer translation 299\""), std::string::npos)
        << c.name;
    if (c.hard_link) {
      EXPECT_EQ(ReadBytes(folder + "/other.po"), ReadBytes(path)) << c.name;
    }
    EXPECT_EQ(Names(folder), names) << c.name;
    EXPECT_TRUE(fs::is_empty(temporary.path())) << c.name;
    unsetenv("TMPDIR");
    // An ordinary user cannot delete files from a folder with mode 0555, so write permission is
    // given back before the temporary folder is cleaned up.
    chmod(folder.c_str(), 0755);
  }
}

// The kernel raises SIGXFSZ on a write past the limit; left at its default it
// ends the editor with every unsaved translation. Prepared, the save fails.
TEST(HostileFileSystemTest, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProcess) {
  // Both ways of saving are tried, replacing the file and writing into a hard-linked one, each
  // with and without PrepareProcess.
  for (const bool hard_link : {false, true}) {
    for (const bool prepared : {true, false}) {
      TempDir dir;
      const std::string path = dir.File("f.po");
      auto catalog = LoadText(dir, ManyEntries(300), "f.po");
      if (hard_link) fs::create_hard_link(path, dir.File("other.po"));
      const std::string original = ReadBytes(path);
      for (int s = 0; s < 300; ++s)
        catalog->MsgStrs.at(s) = "longer translation " + std::to_string(s);
      const std::string outcome = InChild([&] {
        // A child inherits ignored signals, so the default is restored first; otherwise the
        // unprepared runs could pass by accident. PrepareProcess has to come after this line, or
        // its effect would be undone.
        std::signal(SIGXFSZ, SIG_DFL);
        if (prepared) PrepareProcess();
        FileSizeLimit full_disk(original.size() + 10);
        try {
          PotMod::SavePo(path, *catalog);
        } catch (const FileError&) {
          return std::string("refused");
        }
        return std::string("saved");
      });
      // The unprepared child is expected to die of the signal, which InChild reports as "signal
      // N". The number is taken from SIGXFSZ because it differs between systems.
      EXPECT_EQ(outcome, prepared ? "refused" : "signal " + std::to_string(SIGXFSZ))
          << hard_link << prepared;
      // The old content is checked only when the save could fail in an orderly way; a killed
      // process has no chance to put anything back.
      if (prepared) {
        EXPECT_EQ(ReadBytes(path), original) << hard_link;
      }
    }
  }
}

TEST(HostileFileSystemTest, AWritableFileInAFolderTheUserCannotWriteIsSaved) {
  TempDir dir;
  const std::string folder = dir.File("locked");
  fs::create_directory(folder);
  const std::string path = folder + "/f.po";
  auto catalog = LoadText(dir, ManyEntries(3), "locked/f.po");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // The file stays writable while the folder refuses new entries, so an ordinary user cannot save
  // through a new file beside it. Mode 0640 must also survive the other route.
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  catalog->MsgStrs.at(0) = "saved anyway";
  PotMod::SavePo(path, *catalog);
  EXPECT_NE(ReadBytes(path).find("msgstr \"saved anyway\""), std::string::npos);
  EXPECT_EQ(PermissionBits(path), 0640u);
  EXPECT_EQ(Names(folder), std::set<std::string>{"f.po"});
  chmod(folder.c_str(), 0755);
}

TEST(HostileFileSystemTest, LongAndNonUtf8NamesLoadAndSave) {
  // Linux file systems commonly allow 255 bytes in a name. The first five have 203, 249, 250, 255
  // and 255 bytes, so a temporary name made by adding to the catalog's own name would stop fitting
  // along the way.
  const std::string names[] = {
      std::string(200, 'n') + ".po",
      std::string(246, 'n') + ".po",
      std::string(247, 'n') + ".po",
      std::string(252, 'n') + ".po",
      std::string(255, 'n'),
      "\xff\xfe.po",                  // no UTF-8 at all
      "caf\xe9.po",                   // Latin-1
      "\xc3(.po",                     // a broken UTF-8 sequence
      "\xd9\x85\xd9\x84\xd9\x81.po",  // valid Arabic, for comparison
  };
  for (const std::string& name : names) {
    TempDir dir;
    auto catalog = LoadText(dir, ManyEntries(3), name);
    const std::string path = dir.File(name);
    FileSystemObject fso;
    EXPECT_TRUE(fso.fileexists(path)) << name.size();
    EXPECT_EQ(fso.filesize(path), static_cast<std::int64_t>(ManyEntries(3).size())) << name.size();
    catalog->MsgStrs.at(2) = "renamed";
    PotMod::SavePo(path, *catalog);
    EXPECT_NE(ReadBytes(path).find("msgstr \"renamed\""), std::string::npos) << name.size();
    // The listing compares names byte for byte, so a name that was converted or cut on the way
    // would show up here.
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{name}) << name.size();
    // The stamp must find its file by the same raw name; a name mangled on the way would make the
    // file look missing or changed.
    const std::optional<FileStamp> stamp = FileStamp::Read(path);
    ASSERT_TRUE(stamp) << name.size();
    EXPECT_FALSE(stamp->ChangedOnDisk(path)) << name.size();
    fso.deletefile(path);
    EXPECT_FALSE(fso.fileexists(path)) << name.size();
  }
}

TEST(HostileFileSystemTest, SymbolicLinkLoopsAreRefusedClearly) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // name -> target
  };
  // In the last case sub points at its own folder, so sub/a.po is a.po again and the loop runs
  // through a folder instead of from file link to file link.
  const Case cases[] = {
      {"itself", {{"a.po", "a.po"}}},
      {"a pair", {{"a.po", "b.po"}, {"b.po", "a.po"}}},
      {"through a folder link", {{"a.po", "sub/a.po"}, {"sub", "."}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& [name, target] : c.links) fs::create_symlink(target, dir.File(name));
    const std::string path = dir.File("a.po");
    FileSystemObject fso;
    EXPECT_FALSE(fso.fileexists(path)) << c.name;
    try {
      Replace(path, "new");
      // Reached only if the save raised nothing. The try block is used instead of EXPECT_THROW so
      // that the path and the message of the error can be checked.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), path) << c.name;
      // The C library's usual text for this error, "Too many levels of symbolic links", does not
      // contain the word, so the message needs wording of its own.
      EXPECT_NE(std::string(e.what()).find("loop"), std::string::npos) << e.what();
    }
    Catalog catalog;
    EXPECT_THROW(PotMod::LoadPo(path, catalog), FileError) << c.name;
    for (const auto& [name, target] : c.links) {
      // A refused save must not replace a link by a regular file or point it elsewhere.
      EXPECT_TRUE(fs::is_symlink(dir.File(name))) << c.name;
      EXPECT_EQ(fs::read_symlink(dir.File(name)), target) << c.name;
    }
    EXPECT_EQ(Names(dir.path()).size(), c.links.size()) << c.name;
  }
}

TEST(HostileFileSystemTest, ChainsOfRelativeLinksWriteTheFileTheyEndAt) {
  TempDir dir;
  fs::create_directories(dir.File("real/deep"));
  WriteBytes(dir.File("real/deep/f.po"), "old");
  ASSERT_EQ(chmod(dir.File("real/deep/f.po").c_str(), 0604), 0);
  fs::create_directory(dir.File("links"));
  // A relative target counts from the folder that holds the link. From links/ this one leads to
  // real/deep/f.po, while taken from the folder of two.po it would lead outside the temporary
  // folder.
  fs::create_symlink("../real/deep/f.po", dir.File("links/one.po"));
  fs::create_symlink("links/one.po", dir.File("two.po"));
  fs::create_symlink("nowhere.po", dir.File("dangling.po"));

  Replace(dir.File("two.po"), "new");
  // The link's target does not exist yet, so the save has to create nowhere.po and leave the link
  // in place.
  Replace(dir.File("dangling.po"), "made");

  EXPECT_EQ(ReadBytes(dir.File("real/deep/f.po")), "new");
  EXPECT_EQ(PermissionBits(dir.File("real/deep/f.po")), 0604u);
  EXPECT_EQ(fs::read_symlink(dir.File("two.po")), "links/one.po");
  EXPECT_EQ(fs::read_symlink(dir.File("links/one.po")), "../real/deep/f.po");
  EXPECT_EQ(ReadBytes(dir.File("nowhere.po")), "made");
  EXPECT_TRUE(fs::is_symlink(dir.File("dangling.po")));
  // The folder where the chain ends is listed as well, since a temporary file might have been made
  // there and not beside the link.
  EXPECT_EQ(Names(dir.File("real/deep")), std::set<std::string>{"f.po"});
}

// A file bind-mounted over another cannot be renamed over (EBUSY), yet the
// user may write it.
TEST(HostileFileSystemTest, ABindMountedFileIsWrittenInPlace) {
  TempDir dir;
  const std::string source = dir.File("source.po");
  const std::string mounted = dir.File("mounted.po");
  auto catalog = LoadText(dir, ManyEntries(3), "source.po");
  WriteBytes(mounted, "covered");
  catalog->MsgStrs.at(0) = "through the mount";
  const std::string outcome = InChild([&] {
    // The child gets its own mount namespace, and marking all mounts private stops the bind mount
    // from spreading back. It vanishes with the child, so nothing has to be unmounted.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(source.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return std::string("no mount");
    PotMod::SavePo(mounted, *catalog);
    return std::string();
  });
  // The fixed text tells missing permission to mount, which skips the test, from an error in the
  // save itself, which fails it.
  if (outcome == "no mount") GTEST_SKIP() << "this process may not mount";
  EXPECT_EQ(outcome, "");
  EXPECT_NE(ReadBytes(source).find("msgstr \"through the mount\""), std::string::npos);
  // The parent never saw the mount, so it reads the covered file, which must be untouched; the new
  // text went into source.po.
  EXPECT_EQ(ReadBytes(mounted), "covered");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"mounted.po", "source.po"}));
}

TEST(FileStampTest, TellsAChangedContentFromAnUnchangedOne) {
  TempDir dir;
  const std::string path = dir.File("f.po");
  struct Case {
    const char* name;
    std::function<void()> change;
    bool changed;
  };
  // Sets the access and modification times to whole seconds, which lets a case give changed
  // content the same time as before or unchanged content a new one.
  const auto set_time = [&](long seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  };
  const auto write_at = [&](const std::string& bytes, long seconds) {
    WriteBytes(path, bytes);
    set_time(seconds);
  };
  // Time and size alone cannot pass this table: "abd" at second 1000 has the size and time of the
  // original yet counts as changed, while "abc" at second 3000 has a new time and does not.
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"read again", [&] { (void)ReadBytes(path); }, false},
      {"touched only", [&] { set_time(2000); }, false},
      {"the same bytes written again", [&] { write_at("abc", 3000); }, false},
      // Within the file system's time resolution, or with the time set back.
      {"other bytes, same size and time", [&] { write_at("abd", 1000); }, true},
      {"other bytes, same size, later", [&] { write_at("xbc", 4000); }, true},
      {"grown, same time", [&] { write_at("abcd", 1000); }, true},
      {"emptied", [&] { write_at("", 1000); }, true},
      {"removed", [&] { fs::remove(path); }, true},
      {"replaced by a folder",
       [&] {
         fs::remove(path);
         fs::create_directory(path);
       },
       true},
      {"made unreadable",
       [&] {
         // A link to itself cannot be opened by anyone. Taking away the read permission would not
         // do, since root reads the file regardless.
         fs::remove(path);
         fs::create_symlink("f.po", path);
       },
       true},
  };
  for (const Case& c : cases) {
    // An earlier case may have left a folder or a looping link at this path, which the next write
    // could not go through, so each case starts from nothing.
    fs::remove_all(path);
    write_at("abc", 1000);
    const std::optional<FileStamp> read = FileStamp::Read(path);
    // Read takes the content from disk, while Of is handed the bytes by the caller. The two stamps
    // must give the same answer after each change.
    const std::optional<FileStamp> given = FileStamp::Of(path, "abc");
    ASSERT_TRUE(read && given) << c.name;
    c.change();
    EXPECT_EQ(read->ChangedOnDisk(path), c.changed) << c.name;
    EXPECT_EQ(given->ChangedOnDisk(path), c.changed) << c.name;
  }
  fs::remove_all(path);
  // With no file there is no stamp, even when the caller supplies the content itself.
  EXPECT_FALSE(FileStamp::Read(dir.File("missing")));
  EXPECT_FALSE(FileStamp::Of(dir.File("missing"), ""));
  // A stamp taken after our own save matches what the save wrote.
  Replace(path, "saved");
  EXPECT_FALSE(FileStamp::Read(path)->ChangedOnDisk(path));
}

}  // namespace
