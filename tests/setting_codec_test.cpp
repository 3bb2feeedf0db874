#include "3_settings/setting_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "3_settings/config_file_mod.h"
#include "tests/test_support.h"

namespace {

// "أحمد" in CP1256, "Иван" in KOI8-R, "Ελένη" in CP1253, as iconv writes them.
const std::string kAhmadCp1256 = "\xC3\xCD\xE3\xCF";
const std::string kIvanKoi8 = "\xE9\xD7\xC1\xCE";
const std::string kEleniCp1253 = "\xC5\xEB\xDD\xED\xE7";

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// The bytes iconv makes of `bytes` read in `charset`, as UTF-8; "<invalid>"
// when iconv refuses them. An oracle independent of Qt's converters.
std::string IconvToUtf8(const std::string& bytes, const std::string& charset) {
  TempDir dir;
  const std::string in = dir.File("in");
  WriteBytes(in, bytes);
  const std::string command = "iconv -f '" + charset + "' -t UTF-8 '" + in + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "<no iconv>";
  std::string out;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return pclose(pipe) == 0 ? out : "<invalid>";
}

// Which charset a value is read with: UTF-8 when it is valid UTF-8, otherwise
// the file's own charset when that is usable, otherwise CP1256.
struct DecodeCase {
  const char* name;
  std::string charset_setting;
  std::string bytes;
  std::string text;  // as UTF-8
  const char* read_as;
};

// Names the case in test output.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class SettingDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SettingDecodeTest, ReadsEachValueLosslessly) {
  const DecodeCase& c = GetParam();
  const SettingValue value = SettingCodec(c.charset_setting).Decode(c.bytes);
  EXPECT_EQ(value.text.toStdString(), c.text);
  EXPECT_EQ(value.charset, c.read_as);
  EXPECT_EQ(value.bytes, c.bytes);
  EXPECT_FALSE(value.text.contains(QChar::ReplacementCharacter));
  // Unedited, the value goes back with its very bytes.
  EXPECT_EQ(SettingCodec(c.charset_setting).Encode(value, value.text), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingDecodeTest,
    ::testing::Values(
        DecodeCase{"Utf8", "CP1256", "أحمد", "أحمد", "UTF-8"},
        DecodeCase{"Ascii", "CP1256", "UnKnown", "UnKnown", "UTF-8"},
        DecodeCase{"Empty", "CP1256", "", "", "UTF-8"},
        DecodeCase{"CodePage", "CP1256", kAhmadCp1256, "أحمد", "windows-1256"},
        DecodeCase{"CodePageByItsOtherName", "windows-1256", kAhmadCp1256, "أحمد", "windows-1256"},
        DecodeCase{"NoCharsetLine", "", kAhmadCp1256, "أحمد", "windows-1256"},
        DecodeCase{"UnknownCharset", "no-such-charset", kAhmadCp1256, "أحمد", "windows-1256"},
        DecodeCase{"OtherCharset", "KOI8-R", kIvanKoi8, "Иван", "KOI8-R"},
        DecodeCase{"Greek", "CP1253", kEleniCp1253, "Ελένη", "windows-1253"},
        // A byte the named charset leaves undefined would show as a
        // replacement character: CP1256 maps every byte.
        DecodeCase{"UndefinedInTheNamedCharset", "ISO-8859-6", "\xA1\xC5", "،إ", "windows-1256"},
        // UTF-8 named for bytes that are not UTF-8, or a charset in which
        // the file's own keys would not read: CP1256.
        DecodeCase{"Utf8NamedButNotUtf8", "UTF-8", kAhmadCp1256, "أحمد", "windows-1256"},
        DecodeCase{"NotAsciiCompatible", "UTF-16", kAhmadCp1256, "أحمد", "windows-1256"},
        DecodeCase{"BrokenUtf8", "CP1256", "\xD8\xA3\xD8", "ط£ط", "windows-1256"}),
    [](const auto& info) { return std::string(info.param.name); });

// An edited value is written in the charset it was read with, unless that
// charset cannot store it or its bytes would read back as another text: then
// as UTF-8.
struct EncodeCase {
  const char* name;
  std::string charset_setting;
  std::string read;    // the value's bytes in the file
  std::string edited;  // the new text, as UTF-8
  std::string written;
  const char* written_as;
};

// Names the case in test output.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class SettingEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(SettingEncodeTest, WritesAnEditedValueInTheCharsetItCameIn) {
  const EncodeCase& c = GetParam();
  const SettingCodec codec(c.charset_setting);
  const std::string written = codec.Encode(codec.Decode(c.read), Utf8(c.edited));
  EXPECT_EQ(written, c.written);
  // It reads back as what was typed, by our rule and by iconv.
  const SettingValue reread = codec.Decode(written);
  EXPECT_EQ(reread.text.toStdString(), c.edited);
  EXPECT_EQ(reread.charset, c.written_as);
  EXPECT_EQ(IconvToUtf8(written, c.written_as), c.edited);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingEncodeTest,
    ::testing::Values(
        EncodeCase{"CodePageStaysCodePage", "CP1256", kAhmadCp1256, "أحمد سالم",
                   kAhmadCp1256 + " \xD3\xC7\xE1\xE3", "windows-1256"},
        EncodeCase{"CodePageCannotStoreIt", "CP1256", kAhmadCp1256, "أحمد 中文", "أحمد 中文",
                   "UTF-8"},
        // ت and © are CA A9 in CP1256, which is valid UTF-8 for another letter.
        EncodeCase{"CodePageBytesThatReadAsUtf8", "CP1256", kAhmadCp1256, "ت©", "ت©", "UTF-8"},
        EncodeCase{"Utf8StaysUtf8", "CP1256", "أحمد", "أحمد سالم", "أحمد سالم", "UTF-8"},
        EncodeCase{"AsciiBecomesUtf8", "CP1256", "UnKnown", "أحمد", "أحمد", "UTF-8"},
        EncodeCase{"EmptyBecomesUtf8", "CP1256", "", "Leila", "Leila", "UTF-8"},
        EncodeCase{"OtherCharsetStays", "KOI8-R", kIvanKoi8, "Иван Петров",
                   kIvanKoi8 + " \xF0\xC5\xD4\xD2\xCF\xD7", "KOI8-R"},
        EncodeCase{"FallbackStaysFallback", "", kAhmadCp1256, "أحمد", kAhmadCp1256 + "",
                   "windows-1256"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever is typed over whatever was read, the bytes written read back as the
// very text typed.
TEST(SettingCodecTest, EveryEditReadsBackAsTyped) {
  const std::vector<std::string> settings = {"CP1256", "",           "KOI8-R", "CP1253",
                                             "UTF-8",  "ISO-8859-6", "bogus"};
  const std::vector<std::string> read = {"",        "UnKnown",    "أحمد",    kAhmadCp1256,
                                         kIvanKoi8, kEleniCp1253, "\xFF\xFE"};
  const std::vector<std::string> typed = {"",     " x ",   "أحمد", "ت©", "Иван", "Ελένη",
                                          "中文", "é ü ß", "\t=#", "😀",  "ط£ط",  "\xEF\xBF\xBD"};
  for (const std::string& setting : settings) {
    const SettingCodec codec(setting);
    for (const std::string& bytes : read) {
      const SettingValue shown = codec.Decode(bytes);
      for (const std::string& text : typed) {
        const std::string written = codec.Encode(shown, Utf8(text));
        EXPECT_EQ(codec.Decode(written).text.toStdString(), text)
            << "charset " << setting << ", typed " << text;
      }
    }
  }
}

TEST(SettingCodecTest, TakesTheCharsetFromTheFilesOwnLine) {
  TempDir dir;
  const std::string path = dir.File("Trans.cfg");
  EXPECT_EQ(SettingCodec::ForFile(path).Charset(), "windows-1256") << "no file";
  WriteBytes(path, "Name=" + kIvanKoi8 + "\r\nCharset=KOI8-R\r\n");
  const SettingCodec codec = SettingCodec::ForFile(path);
  EXPECT_EQ(codec.Charset(), "KOI8-R");
  EXPECT_EQ(codec.Decode(ConfigFileMod::GetConfig("Name", path)).text.toStdString(), "Иван");
  WriteBytes(path, "Name=x\r\nCharset=\r\n");
  EXPECT_EQ(SettingCodec::ForFile(path).Charset(), "windows-1256") << "an empty Charset value";
}

TEST(SettingCodecTest, AValueStaysOnOneLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {{"", ""},
                                                                  {"plain", "plain"},
                                                                  {"a\r\nb", "a b"},
                                                                  {"a\nb\rc", "a b c"},
                                                                  {"\r\n\r\n", "  "},
                                                                  {"a\n\rb", "a  b"},
                                                                  {"tab\tstays", "tab\tstays"},
                                                                  {"x\u2028y", "x\u2028y"}};
  for (const auto& [text, line] : cases)
    EXPECT_EQ(SingleLineValue(QString::fromStdString(text)).toStdString(), line) << text;
}

}  // namespace
