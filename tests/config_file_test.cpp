/*
 * Pins down the settings file from writing to use: the exact bytes both writers produce, the rules
 * by which GetConfig finds a line, and the values the window derives from the file. Reading is
 * lenient, giving an empty value for a missing file or key, while writing throws FileError and
 * leaves the old content alone. Each test works in a temporary directory of its own.
 */
#include "3_settings/config_file_mod.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "1_platform/file_error.h"
#include "3_settings/translator_settings.h"
#include "3_settings/window_settings.h"
#include "tests/settings_fixtures.h"
#include "tests/test_support.h"

namespace {

using ConfigFileMod::CreateConfig;
using ConfigFileMod::GetConfig;
using ConfigFileMod::SaveConfig;

TEST(ConfigFileTest, BothWritersProduceTheTenLines) {
  TempDir dir;
  const std::string path = dir.File("Trans.cfg");
  CreateConfig(path, TranslatorSettings());
  EXPECT_EQ(ReadBytes(path), kDefaultSettingsFile);
  // SaveConfig has to replace what is there, not add to it; after the removal below it has to
  // create the file as well.
  WriteBytes(path, "junk that is longer than the settings file would ever be, to be replaced");
  SaveConfig(path, TranslatorSettings());
  EXPECT_EQ(ReadBytes(path), kDefaultSettingsFile);
  std::remove(path.c_str());
  SaveConfig(path, TranslatorSettings());
  EXPECT_EQ(ReadBytes(path), kDefaultSettingsFile);
}

TEST(ConfigFileTest, ValuesAreWrittenAsHeld) {
  TempDir dir;
  TranslatorSettings settings;
  settings.CfgName = " Smith ";
  settings.CfgLanguage = "العربية";
  settings.CfgRightToLeft = "true";
  CreateConfig(dir.File("Trans.cfg"), settings);
  // The blank in front survives and the one behind is lost, because GetConfig cuts blanks from the
  // end of a value.
  EXPECT_EQ(GetConfig("Name", dir.File("Trans.cfg")), " Smith");
  EXPECT_EQ(GetConfig("Language", dir.File("Trans.cfg")), "العربية");
  EXPECT_EQ(GetConfig("Right To Left", dir.File("Trans.cfg")), "true");
  EXPECT_EQ(GetConfig("Charset", dir.File("Trans.cfg")), "CP1256");
}

TEST(ConfigFileTest, GetConfigMatchesLinesByItsRules) {
  TempDir dir;
  const std::string path = dir.File("Trans.cfg");
  // The rows rest on these rules: case does not matter, blanks between key and "=" are ignored but
  // those before the key count, a line without "=" is passed over, the first match wins, and the
  // value starts after the first "=". So "Name" gives " Smith" and not "Second".
  WriteBytes(path,
             "  # Name=commented\n"
             "Name\n"
             "\n"
             "name = Smith   \r\n"
             "Name=Second\n"
             "TEAM MAIL=team@example.org\n"
             "Equation=a=b\n"
             "Empty=\n"
             "\tTabbed=yes\n");
  struct Case {
    std::string key, value;
  };
  const std::vector<Case> cases = {
      {"Name", " Smith"},  {"Team Mail", "team@example.org"},
      {"Equation", "a=b"}, {"Empty", ""},
      {" Name", ""},       {"Charset", ""},
      {"\tTabbed", "yes"}, {"Tabbed", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetConfig(c.key, path), c.value) << "[" << c.key << "]";
}

TEST(ConfigFileTest, AnUnreadableFileReadsAsEmpty) {
  TempDir dir;
  EXPECT_EQ(GetConfig("Name", dir.File("missing.cfg")), "");
  // A directory can be named but not read as a file, and it gives the same empty value as a
  // missing one.
  EXPECT_EQ(GetConfig("Name", dir.path().string()), "");
}

TEST(ConfigFileTest, WritersThrowAndKeepAReadOnlyFile) {
  TempDir dir;
  const std::string path = dir.File("Trans.cfg");
  WriteBytes(path, "Name=Kept\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_THROW(SaveConfig(path, TranslatorSettings()), FileError);
  EXPECT_THROW(CreateConfig(path, TranslatorSettings()), FileError);
  EXPECT_EQ(ReadBytes(path), "Name=Kept\n");
  // The writers' folder has to exist already; it is not created on the way.
  EXPECT_THROW(CreateConfig(dir.File("no/such/folder/Trans.cfg"), TranslatorSettings()), FileError);
}

TEST(RightToLeftTest, OnlyTrueInAnyCaseIsOn) {
  for (const std::string on : {"True", "true", "TRUE", "tRuE"})
    EXPECT_TRUE(IsRightToLeft(on)) << on;
  // Blanks are not trimmed, so " True" is off. GetConfig keeps a leading blank, so "Right To Left=
  // True" in the file would read as off too.
  for (const std::string off : {"", "False", "yes", "1", " True", "True ", "TRUEX"})
    EXPECT_FALSE(IsRightToLeft(off)) << off;
}

// The three values the window starts with, each decoded on its own: UTF-8 as
// UTF-8, other bytes in the file's own charset; a missing file or line is empty.
TEST(WindowSettingsTest, ReadsLanguageCharsetAndDirection) {
  TempDir dir;
  const std::string path = dir.File("Trans.cfg");
  struct Case {
    const char* name;
    std::string file;
    const char* caption;
    std::string charset;
    bool right_to_left;
  };
  // The second and third rows spell the same word in different bytes and must give the same
  // caption. The third is not valid UTF-8, since 0xD1 cannot follow 0xDA there, so it falls back
  // to the Charset line. Without a "Right To Left" line the direction is left to right.
  const std::vector<Case> cases = {
      {"defaults", kDefaultSettingsFile, "UnKnown(CP1256)", "CP1256", true},
      {"UTF-8 and CP1256 values",
       "Language=\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\r\nCharset=CP1256\r\nRight To Left=true\r\n",
       "عربي(CP1256)", "CP1256", true},
      {"a value in the file's charset", "Language=\xDA\xD1\xC8\xED\r\nCharset=CP1256\r\n",
       "عربي(CP1256)", "CP1256", false},
      {"left to right, a space kept",
       "Language= German\r\nCharset=UTF-8\r\nRight To Left=False\r\n", " German(UTF-8)", "UTF-8",
       false},
      {"no such lines", "# nothing\r\n", "()", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(path, c.file);
    const WindowSettings read = ReadWindowSettings(path);
    EXPECT_EQ(read.caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(read.charset, c.charset);
    EXPECT_EQ(read.right_to_left, c.right_to_left);
  }
  const WindowSettings none = ReadWindowSettings(dir.File("missing.cfg"));
  // The caption is the language followed by the charset in brackets, so two empty values leave
  // "()".
  EXPECT_EQ(none.caption, "()");
  EXPECT_FALSE(none.right_to_left);
}

}  // namespace
