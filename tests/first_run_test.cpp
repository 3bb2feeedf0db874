/*
 * Pins down how PrepareFirstRun tells a first run: the settings file is missing, empty or cannot
 * be made. A missing file is left behind empty, and one with content keeps its bytes.
 */
#include "3_settings/first_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(FirstRunTest, ANewOrEmptySettingsFileIsAFirstRun) {
  TempDir dir;
  const std::string path = dir.File("Trans.cfg");
  EXPECT_TRUE(PrepareFirstRun(path)) << "missing";
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_TRUE(PrepareFirstRun(path)) << "still empty";
  WriteBytes(path, "Name=x\r\n");
  EXPECT_FALSE(PrepareFirstRun(path));
  EXPECT_EQ(ReadBytes(path), "Name=x\r\n");
}

TEST(FirstRunTest, ASettingsFileThatCannotBeMadeCountsAsNew) {
  TempDir dir;
  // The parent folder is missing, and it must stay so.
  EXPECT_TRUE(PrepareFirstRun(dir.File("no-such-folder/Trans.cfg")));
  EXPECT_FALSE(fs::exists(dir.File("no-such-folder")));
}

}  // namespace
