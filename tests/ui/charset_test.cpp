/*
 * Checks that the editor decodes a catalog with the charset its header names, stores edits in that
 * charset, and leaves unedited bytes alone. The helpers build a catalog as raw bytes, and the
 * fixture writes the settings, starts the window and opens the file. From there a test reads the
 * decoded text from the widgets, types a translation, stores it with Command2 and compares the
 * bytes in the catalog. Several tests then save and compare the file too. Most of the cases are
 * tables of parameters, and the last table checks the text direction of the translation box.
 */
#include <QLabel>
#include <QTextCursor>
#include <QTextOption>
#include <string>
#include <vector>

#include "3_catalog/pot_mod.h"
#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

// The content type line comes last and may be empty, which gives a header that names no charset at
// all.
std::string Header(const std::string& content_type) {
  return "msgid \"\"\n"
         "msgstr \"\"\n"
         "\"Project-Id-Version: demo\\n\"\n" +
         content_type;
}
// The doubled backslash puts a backslash and an n inside the quotes, as a PO file spells a line
// end, and the last \n ends the line of the file itself.
std::string Charset(const std::string& name) {
  return "\"Content-Type: text/plain; charset=" + name + "\\n\"\n";
}

// One entry laid out as this editor writes it, its translation line ended by
// CR LF and followed by a bare LF, so that saving it unedited gives back the
// very same bytes and a saved file can be compared with the original.
std::string Entry(const std::string& reference, const std::string& comment,
                  const std::string& msgid, const std::string& msgstr) {
  return "\n#: " + reference + "\n" + (comment.empty() ? "" : comment + "\n") + "msgid \"" + msgid +
         "\"\n" + "msgstr \"" + msgstr + "\"\r\n";
}

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Tests use this fixture directly or through the parameterized classes below, which add nothing
// but their table's type.
class CharsetTest : public UiTest {
 protected:
  // Returns the path so that a test can read the saved file back. The settings go to disk before
  // Start, because a start that finds no settings file brings up the first-run dialog. The text is
  // written as bytes, so nothing converts it on the way to the editor.
  std::string Open(const std::string& text, const std::string& charset_setting = "CP1256",
                   const std::string& right_to_left = "True") {
    WriteSettings("Arabic", charset_setting, right_to_left);
    Start();
    const std::string path = dir().File("ar.po");
    WriteBytes(path, text);
    OpenFile(path);
    return path;
  }
  QString Label5() { return Find<QLabel>("Label5")->text(); }
  QString Row(int row) { return RowText(row); }
};

// The same Arabic words in a catalog's own bytes.
struct Arabic {
  const char* name;
  const char* charset;  // as the header declares it
  // Each row names the other row's encoding here, so a window that followed the setting instead of
  // the header would show the wrong letters.
  const char* setting;  // a Charset setting that would decode the bytes wrongly
  std::string file, open, open_edited, comment;
};
// GoogleTest finds this by argument type when it prints a parameter. Without it a failure would
// dump the struct's raw bytes.
void PrintTo(const Arabic& a, std::ostream* out) { *out << a.name; }
// The edited word is the stored one with an alef in front: 0xC7 before DD CA CD in windows-1256,
// D8 A7 before the same word in UTF-8.
const Arabic kArabic[] = {
    {"utf8", "UTF-8", "CP1256", "\xd9\x85\xd9\x84\xd9\x81", "\xd9\x81\xd8\xaa\xd8\xad",
     "\xd8\xa7\xd9\x81\xd8\xaa\xd8\xad", "\xd8\xaa\xd8\xb9\xd9\x84\xd9\x8a\xd9\x82"},
    {"cp1256", "windows-1256", "UTF-8", "\xe3\xe1\xdd", "\xdd\xca\xcd", "\xc7\xdd\xca\xcd",
     "\xca\xda\xe1\xed\xde"},
};

// WithParamInterface adds GetParam without a second testing::Test base, which the fixture already
// has through UiTest.
class CharsetArabicTest : public CharsetTest, public ::testing::WithParamInterface<Arabic> {};

TEST_P(CharsetArabicTest, IsShownInTheHeadersCharsetEditedAndSavedBackByteForByte) {
  const Arabic& a = GetParam();
  // Arabic stands in a translation, in a comment and in a reference, since the window shows each
  // of them in a different place and must decode all three.
  const std::string original = Header(Charset(a.charset)) +
                               Entry("src/menu.c:1", "#. " + a.comment, "File", a.file) +
                               Entry("src/" + a.file + ".c:2", "", "Open", a.open);
  const std::string path = Open(original, a.setting);
  ASSERT_TRUE(messages().empty());

  EXPECT_EQ(Text2(), U("ملف"));
  EXPECT_EQ(Label5(), U("#. تعليق"));
  EXPECT_EQ(Row(1), U("#: src/ملف.c:2"));
  Click("BNext");
  EXPECT_EQ(Text1(), "Open");
  EXPECT_EQ(Text2(), U("فتح"));

  TypeTranslation(U("افتح"));
  Click("Command2");
  EXPECT_EQ(form().catalog().MsgStrs.at(1), a.open_edited);
  Trigger("mnu_save");
  EXPECT_EQ(messages(), std::vector<QString>{"file saved successfully"});
  // Comparing with the original after one replacement covers the whole file, so a changed line end
  // or a re-encoded comment elsewhere would fail too.
  EXPECT_EQ(ReadBytes(path),
            Replaced(original, "msgstr \"" + a.open + "\"", "msgstr \"" + a.open_edited + "\""));
}

// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Charset, CharsetArabicTest, ::testing::ValuesIn(kArabic),
                         [](const auto& info) { return std::string(info.param.name); });

// Catalogs whose charset the window must take from the header entry whatever
// stands around it, or that only iconv converts; each is edited where a
// setting of CP1256 would store the wrong bytes, and read back by polib.
struct HeaderCharset {
  const char* name;
  std::string text;
  // Counted without the header, even where the header has references of its own: in the first two
  // cases row 0 is still File. The same number indexes MsgStrs.
  int row;  // of the entry to edit
  const char* msgid;
  const char* shown;  // its translation as the window shows it
  const char* typed;
  std::string stored;  // the bytes the catalog then holds
};
void PrintTo(const HeaderCharset& h, std::ostream* out) { *out << h.name; }
// The JOHAB cases turn on 0x5C, the backslash, being the second byte of some characters. The first
// stores 89 5C, a quote, then 8A 5C; the second ends in 89 5C, right before the closing quote in
// the file. Escaping byte by byte would take that 5C for a backslash and damage the character or
// the quote after it.
const HeaderCharset kHeaderCharsets[] = {
    {"header_with_a_reference",
     "#: header.c:1\nmsgid \"\"\nmsgstr \"\"\n" + Charset("UTF-8") +
         Entry("a.c:1", "", "File", "\xd9\x85\xd9\x84\xd9\x81"),
     0, "File", "ملف", "افتح", "\xd8\xa7\xd9\x81\xd8\xaa\xd8\xad"},
    {"header_with_a_reference_and_comments",
     "# SOME TITLE\n#, fuzzy\n#: po/header.c:1 po/header.c:2\nmsgid \"\"\nmsgstr \"\"\n"
     "\"Project-Id-Version: x\\n\"\n" +
         Charset("UTF-8") + Entry("a.c:1", "", "File", "\xd9\x85\xd9\x84\xd9\x81"),
     0, "File", "ملف", "افتح", "\xd8\xa7\xd9\x81\xd8\xaa\xd8\xad"},
    {"johab", Header(Charset("JOHAB")) + Entry("a.c:1", "", "Hangul", "\xd0\x65\x8b\x69"), 0,
     "Hangul", "한글", "겦\"굎", "\x89\x5c\"\x8a\x5c"},
    {"johab_trail_backslash_at_the_end", Header(Charset("JOHAB")) + Entry("a.c:1", "", "Word", ""),
     0, "Word", "", "한글 겦", "\xd0\x65\x8b\x69 \x89\x5c"},
};

class CharsetHeaderTest : public CharsetTest,
                          public ::testing::WithParamInterface<HeaderCharset> {};

TEST_P(CharsetHeaderTest, TheCatalogIsShownAndSavedInTheHeaderEntrysCharset) {
  const HeaderCharset& h = GetParam();
  const std::string path = Open(h.text, "CP1256");
  // Stops the test when the row can't be selected, since the edit would otherwise go to another
  // entry.
  ASSERT_TRUE(form().SelectEntry(h.row));
  EXPECT_EQ(Text1(), h.msgid);
  EXPECT_EQ(Text2(), U(h.shown));
  TypeTranslation(U(h.typed));
  Click("Command2");
  EXPECT_EQ(form().catalog().MsgStrs.at(h.row), h.stored);
  Trigger("mnu_save");
  EXPECT_EQ(messages(), std::vector<QString>{"file saved successfully"});
  // The typed text is compared as UTF-8, so the saved header, the escapes and the bytes must agree
  // for a reader other than the editor.
  EXPECT_EQ(PolibMsgstr(path, h.msgid), h.typed);
}

INSTANTIATE_TEST_SUITE_P(Charset, CharsetHeaderTest, ::testing::ValuesIn(kHeaderCharsets),
                         [](const auto& info) { return std::string(info.param.name); });

struct Fallback {
  const char* name;
  std::string content_type;
  const char* setting;
  std::string bytes;
  const char* shown;
  const char* typed;
  std::string stored;
};
void PrintTo(const Fallback& f, std::ostream* out) { *out << f.name; }
// CHARSET is the placeholder that gettext templates carry, so it counts as no charset and the
// setting decides. The same typed word becomes CD DD D9 under CP1256 and D8 AD D9 81 D8 B8 under
// UTF-8. When the setting names no known charset either, Latin-1 is used, where E9 is é.
const Fallback kFallbacks[] = {
    {"template_cp1256", Charset("CHARSET"), "CP1256", "\xe3\xe1\xdd", "ملف", "حفظ", "\xcd\xdd\xd9"},
    {"template_utf8", Charset("CHARSET"), "UTF-8", "\xd9\x85\xd9\x84\xd9\x81", "ملف", "حفظ",
     "\xd8\xad\xd9\x81\xd8\xb8"},
    {"no_content_type", "", "CP1256", "\xe3\xe1\xdd", "ملف", "حفظ", "\xcd\xdd\xd9"},
    {"nothing_usable_latin1", Charset("CHARSET"), "NO-SUCH-CHARSET", "caf\xe9", "café", "thé",
     "th\xe9"},
};

class CharsetFallbackTest : public CharsetTest, public ::testing::WithParamInterface<Fallback> {};

TEST_P(CharsetFallbackTest, AHeaderWithoutAUsableCharsetUsesTheSetting) {
  const Fallback& f = GetParam();
  Open(Header(f.content_type) + Entry("a.c:1", "", "File", f.bytes) + Entry("b.c:2", "", "Tea", ""),
       f.setting);
  EXPECT_EQ(Text2(), U(f.shown));
  Click("BNext");
  TypeTranslation(U(f.typed));
  Click("Command2");
  EXPECT_EQ(form().catalog().MsgStrs.at(1), f.stored);
  // The first entry was shown but not edited, so it must still hold the bytes it was read with.
  EXPECT_EQ(form().catalog().MsgStrs.at(0), f.bytes);
  // Falling back is silent, even when the setting itself is unusable.
  EXPECT_TRUE(messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Charset, CharsetFallbackTest, ::testing::ValuesIn(kFallbacks),
                         [](const auto& info) { return std::string(info.param.name); });

struct Unencodable {
  const char* name;
  const char* charset;
  const char* typed;
};
void PrintTo(const Unencodable& u, std::ostream* out) { *out << u.name; }
// The second case begins with letters the charset does hold, so storing the part before the
// failure would show up. In the third the CP1256 setting could hold the Arabic, so the refusal
// proves that the header's charset decides.
const Unencodable kUnencodable[] = {
    {"chinese_in_cp1256", "windows-1256", "中文"},
    {"arabic_then_chinese_in_cp1256", "windows-1256", "ملف 中"},
    {"arabic_in_latin1", "ISO-8859-1", "ملف"},
};

class CharsetRefusalTest : public CharsetTest, public ::testing::WithParamInterface<Unencodable> {};

TEST_P(CharsetRefusalTest, AnEditTheCharsetCannotHoldIsRefusedAndNothingStored) {
  const Unencodable& u = GetParam();
  const std::string original =
      Header(Charset(u.charset)) + Entry("a.c:1", "", "File", "old") + Entry("b.c:2", "", "B", "");
  const std::string path = Open(original);
  TypeTranslation(U(u.typed));
  Click("Command2");
  // Counted before the save, which can add a message of its own.
  EXPECT_EQ(messages().size(), 1u) << "the refusal is shown";
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "old");
  Trigger("mnu_save");
  EXPECT_EQ(ReadBytes(path), original);
}

INSTANTIATE_TEST_SUITE_P(Charset, CharsetRefusalTest, ::testing::ValuesIn(kUnencodable),
                         [](const auto& info) { return std::string(info.param.name); });

// Latin-1 bytes in a catalog that says UTF-8.
const std::string kInvalidUtf8 =
    Header(Charset("UTF-8")) + Entry("a.c:1", "", "Coffee", "caf\xe9") +
    Entry("b.c:2", "", "na\xefve", "") + Entry("c.c:3", "", "Tea", "th\xc3\xa9");

// The catalog has a bad byte in the translation of row 0 and another in the msgid of row 1, while
// row 2 is valid UTF-8.
TEST_F(CharsetTest, BytesNotValidInTheCharsetGoBackAsTheyWereRead) {
  const std::string path = Open(kInvalidUtf8);
  EXPECT_EQ(Text2(), U("caf\uFFFD"));

  // Stored unedited, now and after coming back to it.
  Click("Command2");
  Click("BNext");
  Click("BPrev");
  Click("Command2");
  // Encoding the shown text would have put EF BF BD, the replacement character, in place of E9.
  // Text left as shown must therefore keep the original bytes.
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "caf\xe9");
  EXPECT_TRUE(messages().empty());

  // An edit that keeps the undecodable character cannot give its byte back.
  TypeTranslation(Text2() + "s");
  Click("Command2");
  // UTF-8 can encode the replacement character, so this refusal is not for want of a code: it
  // keeps the byte E9 from being lost without notice.
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "caf\xe9");

  Trigger("mnu_save");
  // Looks at the last message because the refusal is still in the list.
  EXPECT_EQ(messages().back(), "file saved successfully");
  EXPECT_EQ(ReadBytes(path), kInvalidUtf8);

  // A clean replacement is stored in the charset.
  TypeTranslation(U("café"));
  Click("Command2");
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "caf\xc3\xa9");
}

TEST_F(CharsetTest, CopyingAMsgidWithBytesNotValidInTheCharsetKeepsItsBytes) {
  Open(kInvalidUtf8);
  // This entry starts with an empty translation, so the bytes checked below can only come from the
  // copy.
  Click("BNext");
  Trigger("mnu_copysame");
  Click("Command2");
  // The copy takes the msgid's own bytes, never a replacement character, and
  // is stored without a word.
  EXPECT_EQ(form().catalog().MsgStrs.at(1), "na\xefve");
  EXPECT_TRUE(messages().empty());
}

struct Direction {
  const char* name;
  const char* setting;
  bool right_to_left;
};
void PrintTo(const Direction& d, std::ostream* out) { *out << d.name; }
const Direction kDirections[] = {
    {"True", "True", true},
    {"lower_case_true", "true", true},
    {"False", "False", false},
};

class CharsetDirectionTest : public CharsetTest, public ::testing::WithParamInterface<Direction> {};

TEST_P(CharsetDirectionTest, RightToLeftFromTheSettingsReadsAndAlignsTheTranslationBox) {
  const Direction& d = GetParam();
  // The text is the same Arabic word in every case. A box that guessed its direction from the
  // content would fail the False case.
  Open(Header(Charset("UTF-8")) + Entry("a.c:1", "", "File", "\xd9\x85\xd9\x84\xd9\x81"), "CP1256",
       d.setting);
  auto* text2 = Find<QPlainTextEdit>("Text2");
  ASSERT_EQ(Text2(), U("ملف"));
  const Qt::LayoutDirection direction = d.right_to_left ? Qt::RightToLeft : Qt::LeftToRight;
  EXPECT_EQ(text2->layoutDirection(), direction);
  const QTextOption option = text2->document()->defaultTextOption();
  EXPECT_EQ(option.textDirection(), direction);
  // Without AlignAbsolute Qt swaps left and right in right-to-left text, and AlignRight would put
  // the word at the left edge. The mask includes that flag, so the comparison checks it as well.
  EXPECT_EQ(option.alignment() & Qt::AlignHorizontal_Mask,
            (d.right_to_left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);

  // Where the word stands as laid out: both of its ends against the right
  // edge, or both against the left.
  QApplication::processEvents();
  // cursorRect gives viewport coordinates, so the middle is taken from the viewport and not from
  // the whole widget.
  const int middle = text2->viewport()->width() / 2;
  QTextCursor cursor(text2->document());
  // Both ends are needed: a word laid out from the wrong edge, or centred, would put at least one
  // of them in the wrong half.
  for (auto where : {QTextCursor::Start, QTextCursor::End}) {
    cursor.movePosition(where);
    const int x = text2->cursorRect(cursor).x();
    EXPECT_EQ(x > middle, d.right_to_left) << "x " << x << " of " << 2 * middle;
  }
}

INSTANTIATE_TEST_SUITE_P(Charset, CharsetDirectionTest, ::testing::ValuesIn(kDirections),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
