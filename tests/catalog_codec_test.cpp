/*
 * Checks how a charset name becomes a codec and how that codec turns bytes into text and back.
 * ForCatalog starts from the charset in a catalog's header, then tries a setting, then settles on
 * ISO-8859-1, while ForName takes one name and gives nothing when it is unknown. Decode still
 * returns a text for bad bytes and reports them through its flag, but Encode returns nothing when
 * a character has no place in the charset.
 */
#include "3_catalog/catalog_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/po_fixtures.h"
#include "tests/test_support.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

std::string WithCharset(const std::string& charset) {
  // One entry follows the header, since a catalog with a header alone does not open.
  return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=" + charset +
         "\\n\"\n\n#: a.c:1\nmsgid \"a\"\nmsgstr \"\"\n";
}

TEST(CatalogCodecTest, TheHeaderThenTheSettingThenLatin1) {
  struct Case {
    const char* what;
    std::string header_charset;
    std::string setting;
    QString name;
  };
  // Name() is the converter's own name where it has one: the setting CP1256 comes back as
  // windows-1256, but cp949 comes back as declared.
  const Case cases[] = {
      {"the header's charset", "UTF-8", "CP1256", "UTF-8"},
      {"a template's placeholder falls back to the setting", "CHARSET", "CP1256", "windows-1256"},
      {"an unknown name in both", "NO-SUCH", "ALSO-NONE", "ISO-8859-1"},
      {"no setting at all", "CHARSET", "", "ISO-8859-1"},
      {"a charset only iconv converts", "JOHAB", "CP1256", "JOHAB"},
      {"a converter without a name of its own keeps the declared name", "cp949", "UTF-8", "cp949"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto catalog = LoadText(dir, WithCharset(c.header_charset));
    EXPECT_EQ(CatalogCodec::ForCatalog(*catalog, c.setting).Name(), c.name);
  }
}

// Each charset decodes its own bytes and encodes the text back to the same
// bytes, whichever converter serves it.
TEST(CatalogCodecTest, DecodesAndEncodesEachCharsetBothWays) {
  struct Case {
    const char* charset;
    std::string bytes;
    QString text;
  };
  const Case cases[] = {
      {"UTF-8", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", U("مرحبا")},
      {"CP1256", "\xE3\xD1\xCD\xC8\xC7", U("مرحبا")},
      {"Shift_JIS", "\x95\x5C\x8E\xA6", U("表示")},
      {"cp949", "\xC7\xD1\xB1\xDB", U("한글")},
      {"JOHAB", "\xD0\x65\x8B\x69", U("한글")},
      {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", U("Привет")},
      {"ISO-8859-1", "caf\xE9", U("café")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    const std::optional<CatalogCodec> codec = CatalogCodec::ForName(c.charset);
    ASSERT_TRUE(codec.has_value());
    // Starts false, so the check below passes only if Decode sets it.
    bool clean = false;
    EXPECT_EQ(codec->Decode(c.bytes, &clean), c.text);
    EXPECT_TRUE(clean);
    EXPECT_EQ(codec->Encode(c.text), c.bytes);
  }
}

TEST(CatalogCodecTest, BytesThatDoNotDecodeAreMarkedAndTextThatCannotBeStoredIsRefused) {
  struct Case {
    const char* charset;
    std::string bad_bytes;
    QString foreign_text;
  };
  // An empty field skips that half of the row; UTF-8 has no foreign text because it can encode
  // every character. The first literal is split after \xFF because a hex escape would otherwise
  // take "cd" as more digits.
  const Case cases[] = {
      {"UTF-8",
       "ab\xFF"
       "cd",
       QString()},
      {"CP1256", "", U("中文")},
      {"ISO-8859-1", "", U("ж")},
      {"JOHAB", "ab\xFF", U("مرحبا")},
      {"Shift_JIS", "ab\x81", U("مرحبا")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    const std::optional<CatalogCodec> codec = CatalogCodec::ForName(c.charset);
    ASSERT_TRUE(codec.has_value());
    if (!c.bad_bytes.empty()) {
      // Starts true here, so Decode has to clear it.
      bool clean = true;
      const QString text = codec->Decode(c.bad_bytes, &clean);
      EXPECT_FALSE(clean);
      EXPECT_TRUE(text.contains(QChar::ReplacementCharacter)) << text.toStdString();
      // The good bytes before the bad one must survive.
      EXPECT_TRUE(text.startsWith("ab")) << text.toStdString();
    }
    if (!c.foreign_text.isEmpty()) {
      EXPECT_EQ(codec->Encode(c.foreign_text), std::nullopt);
    }
  }
}

TEST(CatalogCodecTest, NamesNoConverterKnowsGiveNoCodec) {
  for (const char* name : {"", "CHARSET", "NO-SUCH-CHARSET"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(CatalogCodec::ForName(name).has_value());
  }
}

TEST(CatalogCodecTest, LongTextsConvertWhole) {
  // More than one buffer of output, through iconv and Qt alike.
  QString text;
  // Each round adds three characters, 15,000 in all: 35,000 bytes in UTF-8 and 25,000 in cp949.
  for (int i = 0; i < 5000; ++i) text += U("한글 ");
  for (const char* name : {"JOHAB", "cp949", "UTF-8"}) {
    SCOPED_TRACE(name);
    const std::optional<CatalogCodec> codec = CatalogCodec::ForName(name);
    ASSERT_TRUE(codec.has_value());
    const std::optional<std::string> bytes = codec->Encode(text);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(codec->Decode(*bytes), text);
  }
}

}  // namespace
