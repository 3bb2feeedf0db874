// What can happen to a catalog's file while it is open, and what the
// translator is told then: a clear message, and a file that is either saved
// whole or left exactly as it was.

#include <QLabel>
#include <filesystem>

#include "3_catalog/pot_mod.h"
#include "tests/po_fixtures.h"
#include "tests/ui/ui_harness.h"

namespace {

class HostileFilesUiTest : public UiTest {
 protected:
  // Opens a fresh catalog of `entries` entries and edits entry 0.
  std::string OpenEdited(const std::string& name, int entries = 3) {
    const std::string path = dir().File(name);
    WriteBytes(path, ManyEntries(entries));
    OpenFile(path);
    TypeTranslation("edited");
    Click("Command2");
    return path;
  }
};

TEST_F(HostileFilesUiTest, AFullDiskDuringSaveKeepsTheOldFile) {
  WriteSettings();
  Start();
  const std::string path = OpenEdited("full.po", 400);
  const std::string before = ReadBytes(path);

  {
    FileSizeLimit full_disk(4096);
    Trigger("mnu_save");
  }

  EXPECT_EQ(messages().back(), "failed to save file");
  EXPECT_EQ(ReadBytes(path), before);
  // Once there is room again, the same catalog saves.
  Trigger("mnu_save");
  EXPECT_EQ(messages().back(), "file saved successfully");
  EXPECT_NE(ReadBytes(path).find("msgstr \"edited\"\n"), std::string::npos);
}

TEST_F(HostileFilesUiTest, SavingThroughASymbolicLinkWritesTheRealFile) {
  WriteSettings();
  Start();
  const std::string real = dir().File("real.po");
  WriteBytes(real, ManyEntries(3));
  const std::string link = dir().File("link.po");
  std::filesystem::create_symlink(real, link);
  OpenFile(link);
  TypeTranslation("through the link");
  Click("Command2");
  Trigger("mnu_save");
  EXPECT_EQ(messages().back(), "file saved successfully");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_NE(ReadBytes(real).find("msgstr \"through the link\"\n"), std::string::npos);
}

}  // namespace
