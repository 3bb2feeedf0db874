// Catalogs in charsets whose bytes of the PO syntax are not ASCII's: they open
// with every entry kept as it stands and save byte for byte, and such a
// charset is never used to show or write a catalog.

#include "3_catalog/charset_syntax.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <string>

#include "3_catalog/catalog_codec.h"
#include "3_catalog/pot_mod.h"
#include "4_session/editing_session.h"
#include "tests/test_support.h"

namespace {

TEST(CharsetSyntaxTest, OnlyCharsetsThatWriteThePoSyntaxAsAsciiKeepIt) {
  struct Case {
    const char* charset;
    bool keeps;
  };
  const Case cases[] = {
      // The bytes of "msgid" or of a quote are not ASCII's.
      {"UTF-16", false},
      {"UTF-16LE", false},
      {"UTF-16BE", false},
      {"UTF-32", false},
      {"UCS-2", false},
      {"UCS-4", false},
      {"UTF-7", false},
      {"IBM037", false},
      {"IBM500", false},
      {"IBM1047", false},
      {"EBCDIC-US", false},
      // Shift sequences, after which ASCII bytes stand for other characters.
      {"ISO-2022-JP", false},
      {"ISO-2022-JP-2", false},
      {"ISO-2022-KR", false},
      {"ISO-2022-CN", false},
      {"HZ", false},
      {"HZ-GB-2312", false},
      // ASCII as ASCII, and no other character holds a quote or a backslash.
      {"UTF-8", true},
      {"utf-8", true},
      {"ASCII", true},
      {"ISO-8859-1", true},
      {"ISO-8859-6", true},
      {"CP1256", true},
      {"KOI8-R", true},
      {"EUC-JP", true},
      {"EUC-KR", true},
      {"CP949", true},
      {"GB2312", true},
      {"VISCII", true},
      {"TCVN", true},
      // Quoted character by character.
      {"Shift_JIS", true},
      {"CP932", true},
      {"Big5", true},
      {"GBK", true},
      {"GB18030", true},
      {"JOHAB", true},
      // Not converted here: read as Latin-1, byte for byte.
      {"CHARSET", true},
      {"", true},
      {"no-such-charset", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    if (!c.keeps && !CatalogCodec::ForName(c.charset)) GTEST_SKIP() << "not converted here";
    EXPECT_EQ(KeepsPoSyntax(c.charset), c.keeps);
  }
}

std::string Catalog(const std::string& charset) {
  return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=" + charset +
         "\\n\"\n\n#: a.c:1\nmsgid \"File\"\nmsgstr \"\"\n\n#: a.c:2\n#, fuzzy\nmsgid \"Edit\"\n"
         "msgstr \"Bearbeiten\"\n";
}

// Opened, every entry is kept as it stands and the source shows as its
// bytes; a typed translation is stored but never written, and the file saves
// byte for byte.
TEST(CharsetSyntaxTest, ACatalogInSuchACharsetIsReadOnly) {
  for (const char* charset :
       {"UTF-16", "UTF-32", "UCS-2", "UTF-7", "ISO-2022-JP", "HZ-GB-2312", "IBM037"}) {
    SCOPED_TRACE(charset);
    if (!CatalogCodec::ForName(charset)) continue;
    TempDir dir;
    const std::string path = dir.File("de.po");
    const std::string text = Catalog(charset);
    WriteBytes(path, text);
    EditingSession session("CP1256");
    session.Open(path);
    EXPECT_EQ(session.CharsetStatus().toStdString(),
              std::string("The charset ") + charset +
                  " cannot be edited here: the catalog is read-only.");
    ASSERT_EQ(session.EntryCount(), 2);
    for (int slot = 0; slot < 2; ++slot) {
      EXPECT_FALSE(session.catalog().SavesSlot(slot));
      EXPECT_EQ(session.KeptBecause(slot).toStdString(),
                "the catalog's charset cannot be edited here");
    }
    EXPECT_EQ(session.Show(0).msgid, "File");
    EXPECT_EQ(session.Store("Datei \"neu\"\\n").result, StoreResult::kKept);
    session.Save();
    EXPECT_EQ(ReadBytes(path), text);
  }
}

// The Charset setting stands in for a template's "CHARSET"; one that does not
// keep the syntax is passed over for Latin-1, so a typed translation is
// written as ASCII, which gettext reads back.
TEST(CharsetSyntaxTest, SuchACharsetSettingIsNeverUsed) {
  for (const char* setting : {"Unicode", "UTF-16", "UCS-2", "UTF-32", "UTF-7", "ISO-2022-JP"}) {
    SCOPED_TRACE(setting);
    TempDir dir;
    const std::string path = dir.File("de.po");
    WriteBytes(path, Catalog("CHARSET"));
    EditingSession session(setting);
    session.Open(path);
    EXPECT_EQ(session.codec().Name(), "ISO-8859-1");
    EXPECT_TRUE(session.CharsetStatus().isEmpty());
    session.Show(0);
    EXPECT_EQ(session.Store(QStringLiteral("Da\0tei")).result, StoreResult::kRefused) << "a NUL";
    EXPECT_EQ(session.Store("Datei \"neu\"\\n").result, StoreResult::kStored);
    session.Save();
    const std::string saved = ReadBytes(path);
    EXPECT_EQ(saved.find('\0'), std::string::npos);
    EXPECT_NE(saved.find("msgstr \"Datei \\\"neu\\\"\\n\"\n"), std::string::npos) << saved;
    QProcess python;
    python.start(QStringLiteral(TRANSLATE_ORACLE_PYTHON),
                 {"-c",
                  "import polib, sys\n"
                  "print(polib.pofile(sys.argv[1], encoding='latin-1').find('File').msgstr)\n",
                  QString::fromStdString(path)});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.readAllStandardOutput().toStdString(), "Datei \"neu\"\n\n");
  }
}

}  // namespace
