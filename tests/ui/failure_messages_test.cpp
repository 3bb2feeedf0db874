// The File commands' and Validate Catalog's messages when they fail: the
// fixed text of each command, and below it one line that says why.

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QStatusBar>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/po_fixtures.h"
#include "tests/test_support.h"
#include "tests/ui/messages.h"
#include "tests/ui/ui_harness.h"

namespace {

namespace fs = std::filesystem;

const std::string kTwo = kUtf8Header + kOpenEntry +
                         "\n"
                         "#: src/quit.c:30\n"
                         "msgid \"Quit\"\n"
                         "msgstr \"\"\n";
const QString kFormatError = "file format error";
const QString kNotFound = "File not found";

// True when the permission bits of a file decide what this process may do;
// root may read and write whatever they say.
bool PermissionBitsHold(const TempDir& dir) {
  const std::string probe = dir.File(".probe");
  WriteBytes(probe, "x");
  ::chmod(probe.c_str(), 0);
  const bool hold = ::access(probe.c_str(), R_OK) != 0;
  fs::remove(probe);
  return hold;
}

class FileFailureTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WriteSettings();
    Start();
  }

  // Opens kTwo and stores an edit of its first entry, so that a save has
  // something to write.
  std::string OpenEdited() {
    const std::string path = dir().File("two.po");
    WriteBytes(path, kTwo);
    OpenFile(path);
    TypeTranslation("Ouvrir un fichier");
    Click("Command2");
    return path;
  }

  // The last message and its cause line, joined by " | ".
  std::string Last() {
    if (messages().empty()) return "(no message)";
    return (messages().back() + " | " + causes().back()).toStdString();
  }
};

// Open of a name that holds no catalog says so and why; nothing is opened,
// no pipe or device is read, and the catalog open before stays current, so
// that Save still writes it to its own file.
TEST_F(FileFailureTest, OpenSaysWhyAndKeepsTheCurrentFile) {
  const bool bits_hold = PermissionBitsHold(dir());
  const std::string current = OpenEdited();
  struct Case {
    const char* what;
    std::function<std::string()> make;  // returns the name to open
    QString message;
    QString cause;
  };
  const Case cases[] = {
      {"a folder",
       [&] {
         fs::create_directory(dir().path() / "folder.po");
         return dir().File("folder.po");
       },
       kNotFound, "It is a folder, not a file."},
      {"a pipe with no writer",
       [&] {
         ::mkfifo(dir().File("pipe.po").c_str(), 0600);
         return dir().File("pipe.po");
       },
       kNotFound, "It is a pipe, not a file."},
      {"a device", [] { return std::string("/dev/zero"); }, kNotFound,
       "It is a device, not a file."},
      {"a link to a device",
       [&] {
         fs::create_symlink("/dev/null", dir().path() / "null.po");
         return dir().File("null.po");
       },
       kNotFound, "It is a device, not a file."},
      {"a loop of links",
       [&] {
         fs::create_symlink(dir().path() / "loop-b.po", dir().path() / "loop-a.po");
         fs::create_symlink(dir().path() / "loop-a.po", dir().path() / "loop-b.po");
         return dir().File("loop-a.po");
       },
       kNotFound, "Its symbolic links form a loop."},
      {"a file without a single byte of a catalog",
       [&] {
         WriteBytes(dir().File("binary.po"), std::string("\x7f"
                                                         "ELF\x02\x01\x01\0\0\0",
                                                         10));
         return dir().File("binary.po");
       },
       kFormatError, "It holds a NUL byte outside a quoted text: it is not a catalog."},
      {"a file this user may not read",
       [&] {
         WriteBytes(dir().File("secret.po"), kOther);
         ::chmod(dir().File("secret.po").c_str(), 0);
         return dir().File("secret.po");
       },
       kFormatError, "You are not allowed to read this file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!bits_hold && c.message == kFormatError && c.cause.startsWith("You are not")) continue;
    const std::string name = c.make();
    Answer(MsgAnswer::kNo);  // to the question about the edit not saved
    OpenFile(name);
    EXPECT_EQ(Last(), (c.message + " | " + c.cause).toStdString());
    EXPECT_EQ(form().catalog().PoPath, current);
    EXPECT_EQ(Find<QAbstractItemView>("LMod")->model()->rowCount(), 2);
  }
  Trigger("mnu_save");
  EXPECT_EQ(Last(), (kSaved + " | ").toStdString());
  EXPECT_NE(ReadBytes(current), kTwo);
}

// A name with nothing there: "File not found" says all, and the name becomes
// the current file, so that Save then fails rather than write elsewhere.
TEST_F(FileFailureTest, OpenOfAMissingNameNeedsNoCause) {
  OpenEdited();
  Answer(MsgAnswer::kNo);
  OpenFile(dir().File("missing.po"));
  EXPECT_EQ(Last(), (kNotFound + " | ").toStdString());
  Trigger("mnu_save");
  EXPECT_EQ(Last(), (kSaveFailed + " | The file no longer exists.").toStdString());
}

// Save and Save As say why they wrote nothing, and the catalog stays unsaved
// and current where it was.
TEST_F(FileFailureTest, SavingSaysWhy) {
  const bool bits_hold = PermissionBitsHold(dir());
  struct Case {
    const char* what;
    std::function<void(const std::string& current)> act;
    QString message;
    QString cause;
    bool needs_permission_bits;
  };
  const Case cases[] = {
      {"Save of a file deleted meanwhile",
       [&](const std::string& current) {
         fs::remove(current);
         Trigger("mnu_save");
       },
       kSaveFailed, "The file no longer exists.", false},
      {"Save of a file made read-only",
       [&](const std::string& current) {
         ::chmod(current.c_str(), 0444);
         Trigger("mnu_save");
       },
       kSaveFailed, "The file is read-only.", false},
      {"Save of a file swapped for a folder",
       [&](const std::string& current) {
         fs::remove(current);
         fs::create_directory(current);
         Trigger("mnu_save");
       },
       kSaveFailed, "It is a folder, not a file.", false},
      {"Save past the file size limit",
       [&](const std::string&) {
         FileSizeLimit full(64);
         Trigger("mnu_save");
       },
       kSaveFailed, "The file would be larger than the file size limit allows.", false},
      {"Save As into a folder that is gone",
       [&](const std::string&) {
         Choose(dir().File("gone/two.po"));
         Trigger("mnu_saveas");
       },
       kSaveAsFailed, "The folder no longer exists.", false},
      {"Save As onto a folder",
       [&](const std::string&) {
         fs::create_directory(dir().path() / "folder.po");
         Choose(dir().File("folder.po"));
         Trigger("mnu_saveas");
       },
       kSaveAsFailed, "It is a folder, not a file.", false},
      {"Save As onto a read-only file",
       [&](const std::string&) {
         WriteBytes(dir().File("locked.po"), kOther);
         ::chmod(dir().File("locked.po").c_str(), 0444);
         Answer(MsgAnswer::kYes);
         Choose(dir().File("locked.po"));
         Trigger("mnu_saveas");
       },
       kCannotOverwrite, "The file is read-only.", false},
      {"Save As into a read-only folder",
       [&](const std::string&) {
         fs::create_directory(dir().path() / "shut");
         ::chmod(dir().File("shut").c_str(), 0555);
         Choose(dir().File("shut/two.po"));
         Trigger("mnu_saveas");
       },
       kSaveAsFailed, "The folder is read-only.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_permission_bits && !bits_hold) continue;
    TearDown();
    SetUp();
    const std::string current = OpenEdited();
    c.act(current);
    EXPECT_EQ(Last(), (c.message + " | " + c.cause).toStdString());
    EXPECT_EQ(form().catalog().PoPath, current);
    EXPECT_TRUE(form().session().HasUnsavedTranslations());
    ::chmod(dir().File("shut").c_str(), 0755);
  }
}

TEST_F(FileFailureTest, SavingBeforeAnyOpenSaysNoCatalogIsOpen) {
  Trigger("mnu_save");
  EXPECT_EQ(Last(), (kSaveFailed + " | No catalog is open.").toStdString());
  Choose(dir().File("new.po"));
  Trigger("mnu_saveas");
  EXPECT_EQ(Last(), (kSaveAsFailed + " | No catalog is open.").toStdString());
}

// A catalog whose charset does not write the PO syntax as ASCII opens
// read-only, and the status bar says why.
TEST_F(FileFailureTest, ACharsetThatCannotBeEditedIsSaidInTheStatusBar) {
  const std::string path = dir().File("utf16.po");
  WriteBytes(path, Replaced(kTwo, "charset=UTF-8", "charset=UTF-16"));
  OpenFile(path);
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(form().statusBar()->currentMessage().startsWith(
      "The charset UTF-16 cannot be edited here: the catalog is read-only."))
      << form().statusBar()->currentMessage().toStdString();
  EXPECT_FALSE(form().catalog().SavesSlot(0));
}

// Without gettext's msgfmt the box itself names the package to install.
TEST_F(FileFailureTest, ValidateWithoutMsgfmtNamesThePackage) {
  OpenEdited();
  const QByteArray old_path = qgetenv("PATH");
  TempDir empty;
  qputenv("PATH", QByteArray::fromStdString(empty.path().string()));
  Trigger("mnu_validate");
  qputenv("PATH", old_path);
  EXPECT_EQ(Last(),
            "The catalog could not be validated. | gettext's msgfmt is not installed: "
            "install the Debian package gettext.");
}

}  // namespace
