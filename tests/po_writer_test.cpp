#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "catalog/catalog.h"
#include "catalog/pot_mod.h"
#include "check/msg_mod.h"
#include "platform/file_error.h"
#include "tests/po_fixtures.h"

namespace {

using PotMod::ComposePo;

// The writer's own division of the text, followed literally: the head up to
// the first msgstr keyword after the first "#:", then for each slot its value,
// the next "LF #" and everything up to the next "LF msgstr". It is right only
// for files whose entries all read plainly, and serves as the yardstick there.
std::string LiteralCompose(const Catalog& c) {
  const std::string& raw = c.PoText;
  const std::size_t ref = raw.find("#:");
  if (ref == std::string::npos) throw std::runtime_error("no #:");
  std::size_t mark = raw.find("\nmsgstr", ref);
  if (mark == std::string::npos) throw std::runtime_error("no msgstr");
  std::string out = raw.substr(0, mark + 7);
  std::size_t cursor = mark + 7;
  for (int k = 0; k < kCatalogSlots; ++k) {
    out += " " + MsgMod::QuoteLines(c.MsgStrs.at(k)) + "\r\n";
    const std::size_t start = raw.find("\n#", cursor);
    if (start == std::string::npos) return out;
    mark = raw.find("\nmsgstr", start);
    if (mark == std::string::npos) throw std::runtime_error("entry without msgstr");
    out += raw.substr(start, mark + 7 - start);
    cursor = mark + 7;
  }
  return out + raw.substr(cursor);
}

TEST(PoWriterTest, RewritesTheExampleFile) {
  TempDir dir;
  auto c =
      LoadText(dir,
               "msgid \"\"\r\nmsgstr \"\"\r\n\r\n#: main:1\r\nmsgid \"A\"\r\nmsgstr \"old\"\r\n"
               "\r\n#: main:2\r\nmsgid \"B\"\r\nmsgstr \"\"\r\n");
  c->MsgStrs.at(0) = "x";
  c->MsgStrs.at(1) = "y";
  EXPECT_EQ(ComposePo(*c),
            "msgid \"\"\r\nmsgstr \"\"\r\n\r\n#: main:1\r\nmsgid \"A\"\r\nmsgstr \"x\"\r\n"
            "\n#: main:2\r\nmsgid \"B\"\r\nmsgstr \"y\"\r\n");
}

TEST(PoWriterTest, WritesValuesAsQuotedLines) {
  struct Case {
    const char* name;
    std::string translation, written;
  };
  const std::vector<Case> cases = {
      {"empty", "", "msgstr \"\"\r\n"},
      {"two lines", "one\r\ntwo", "msgstr \"one\"\r\n\"two\"\r\n"},
      {"leading break", "\r\nHello \r\nworld", "msgstr \"\"\r\n\"Hello \"\r\n\"world\"\r\n"},
      {"escapes kept", "a\\n\\\"b\\\"\\\\", "msgstr \"a\\n\\\"b\\\"\\\\\"\r\n"},
      {"typed quote", "say \"hi\"", "msgstr \"say \\\"hi\\\"\"\r\n"},
      {"trailing backslash", "C:\\", "msgstr \"C:\\\\\"\r\n"},
  };
  TempDir dir;
  const std::string head =
      "# h\nmsgid \"\"\nmsgstr \"Project-Id: x\\n\"\n\n#: a.c:1\nmsgid \"A\"\n";
  for (const Case& t : cases) {
    auto c = LoadText(dir, head + "msgstr \"old\"\n\"more\"\n\n\n");
    c->MsgStrs.at(0) = t.translation;
    EXPECT_EQ(ComposePo(*c), head + t.written) << t.name;
  }
}

TEST(PoWriterTest, LineEndsAroundValuesFollowOneRule) {
  TempDir dir;
  // LF elsewhere stays LF; each value ends CR LF and is followed by one empty
  // line ended by the LF that was kept, however many blank lines there were.
  auto c = LoadText(dir,
                    "msgid \"\"\nmsgstr \"\"\n\n#: a\nmsgid \"A\"\nmsgstr \"1\"\n\n\n\n"
                    "#: b\nmsgid \"B\"\nmsgstr \"2\"\n#: c\n#, fuzzy\nmsgid \"C\"\nmsgstr \"3\"\n");
  EXPECT_EQ(ComposePo(*c),
            "msgid \"\"\nmsgstr \"\"\n\n#: a\nmsgid \"A\"\nmsgstr \"1\"\r\n\n"
            "#: b\nmsgid \"B\"\nmsgstr \"2\"\n#: c\n#, fuzzy\nmsgid \"C\"\nmsgstr \"3\"\n");
}

TEST(PoWriterTest, TheHeaderStaysAsRead) {
  TempDir dir;
  const std::string head =
      "# Translation of x\n#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n\"Language: ar\\n\"\n"
      "\"Content-Type: text/plain; charset=CP1256\\n\"\n\n#: a\nmsgid \"A\"\nmsgstr";
  auto c = LoadText(dir, head + " \"\"\n");
  c->MsgStrs.at(0) = "\xe3\xd1\xcd\xc8\xc7";
  EXPECT_EQ(ComposePo(*c), head + " \"\xe3\xd1\xcd\xc8\xc7\"\r\n");
}

TEST(PoWriterTest, EntriesSavingCannotWriteStayByteForByte) {
  // Each kept entry is followed by a plain one, which must still be written.
  const std::string plain = "#: p\nmsgid \"P\"\nmsgstr \"old\"\n";
  const std::string plain_written = "#: p\nmsgid \"P\"\nmsgstr \"new\"\r\n";
  struct Case {
    const char* name;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"plural",
       "#: k\nmsgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"un\"\nmsgstr[1] \"des\"\n"},
      {"two msgstr lines", "#: k\nmsgid \"K\"\nmsgstr \"a\"\nmsgstr \"b\"\n"},
      {"no msgstr", "#: k\nmsgid \"K\"\n"},
      {"two strings on a line", "#: k\nmsgid \"K\"\nmsgstr \"a\" \"b\"\n"},
      {"unescaped quote", "#: k\nmsgid \"K\"\nmsgstr \"a\"b\"\n"},
      {"tab before the string", "#: k\nmsgid \"K\"\nmsgstr\t\"a\"\n"},
      {"comment after the string", "#: k\nmsgid \"K\"\nmsgstr \"a\" # note\n"},
  };
  TempDir dir;
  for (const Case& t : cases) {
    const std::string text = "msgid \"\"\nmsgstr \"\"\n\n" + t.kept + "\n" + plain;
    auto c = LoadText(dir, text);
    ASSERT_EQ(c->EntryCount(), 2) << t.name;
    EXPECT_FALSE(c->SavesSlot(0)) << t.name;
    EXPECT_TRUE(c->SavesSlot(1)) << t.name;
    c->MsgStrs.at(0) = "LOST";
    c->MsgStrs.at(1) = "new";
    EXPECT_EQ(ComposePo(*c), "msgid \"\"\nmsgstr \"\"\n\n" + t.kept + "\n" + plain_written)
        << t.name;
  }
}

TEST(PoWriterTest, SharedSlotsAndEntriesWithoutReferencesAreKept) {
  TempDir dir;
  const std::string text =
      "#: a\nmsgid \"A\"\nmsgstr \"x\"\n#: b\nmsgid \"B\"\nmsgstr \"y\"\n\n"
      "#: c\nmsgid \"C\"\nmsgstr \"z\"\n\n"
      "msgid \"D\"\nmsgstr \"w\"\n\n"
      "#: e\nmsgid \"E\"\nmsgstr \"v\"\n";
  auto c = LoadText(dir, text);
  ASSERT_EQ(c->EntryCount(), 2);
  EXPECT_FALSE(c->SavesSlot(0));
  EXPECT_TRUE(c->SavesSlot(1));
  EXPECT_FALSE(c->SavesSlot(2));
  EXPECT_FALSE(c->SavesSlot(3));
  for (int s = 0; s < 4; ++s) c->MsgStrs.at(s) = "NEW" + std::to_string(s);
  EXPECT_EQ(ComposePo(*c),
            "#: a\nmsgid \"A\"\nmsgstr \"x\"\n#: b\nmsgid \"B\"\nmsgstr \"y\"\n\n"
            "#: c\nmsgid \"C\"\nmsgstr \"NEW1\"\r\n\n"
            "msgid \"D\"\nmsgstr \"w\"\n\n"
            "#: e\nmsgid \"E\"\nmsgstr \"v\"\n");
}

TEST(PoWriterTest, ObsoleteEntriesAndTrailingCommentsAreCopiedThrough) {
  TempDir dir;
  const std::string tail =
      "\n#~ msgid \"Gone\"\n#~ msgstr \"Parti\"\n\n#~ msgid \"Also\"\n#~ msgstr \"Aussi\"\n# end\n";
  auto c = LoadText(dir, "#: a\nmsgid \"A\"\nmsgstr \"x\"\n" + tail);
  c->MsgStrs.at(0) = "y";
  EXPECT_EQ(ComposePo(*c), "#: a\nmsgid \"A\"\nmsgstr \"y\"\r\n" + tail);
}

TEST(PoWriterTest, EntriesBeyondTheCapacityKeepTheirTranslations) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(2003));
  for (int s = 0; s < kCatalogSlots; ++s) c->MsgStrs.at(s) = "new " + std::to_string(s);
  const std::string out = ComposePo(*c);
  EXPECT_EQ(out, LiteralCompose(*c));
  EXPECT_NE(out.find("msgstr \"new 2000\"\r\n\n#: src/main.c:2001\n"), std::string::npos);
  EXPECT_NE(out.find("msgstr \"old 2001\"\n\n#: src/main.c:2002\nmsgid \"id 2002\"\n"
                     "msgstr \"old 2002\"\n"),
            std::string::npos);
}

TEST(PoWriterTest, EntriesAfterAnEarlyEndAreKept) {
  TempDir dir;
  const std::string rest = "#: b\nmsgid \"B\"\nmsgstr\n\n#: c\nmsgid \"C\"\nmsgstr \"z\"\n";
  auto c = LoadText(dir, "#: a\nmsgid \"A\"\nmsgstr \"x\"\n\n" + rest);
  EXPECT_FALSE(c->SavesSlot(1));
  c->MsgStrs.at(0) = "y";
  c->MsgStrs.at(1) = "LOST";
  c->MsgStrs.at(2) = "LOST";
  EXPECT_EQ(ComposePo(*c), "#: a\nmsgid \"A\"\nmsgstr \"y\"\r\n\n" + rest);
}

TEST(PoWriterTest, AHeaderMentioningReferencesIsNotTouched) {
  TempDir dir;
  const std::string text =
      "# see #: below\nmsgid \"\"\nmsgstr \"Header\"\n\n#: a\nmsgid \"A\"\nmsgstr \"x\"\n";
  auto c = LoadText(dir, text);
  c->MsgStrs.at(0) = "y";
  EXPECT_EQ(ComposePo(*c),
            "# see #: below\nmsgid \"\"\nmsgstr \"Header\"\n\n#: a\nmsgid \"A\"\nmsgstr \"y\"\r\n");
}

TEST(PoWriterTest, ComposingBeforeAnyFileFails) {
  Catalog c;
  EXPECT_THROW(ComposePo(c), FileError);
  TempDir dir;
  EXPECT_THROW(PotMod::SavePo(dir.File("out.po"), c), FileError);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.po")));
}

TEST(PoWriterTest, ATextSetByHandIsScannedAfresh) {
  Catalog c;
  c.PoText = "msgid \"\"\nmsgstr \"\"\n\n#: main:1\nmsgid \"A\"\nmsgstr \"old\"\n";
  c.MsgStrs.at(0) = "x";
  EXPECT_TRUE(c.SavesSlot(0));
  EXPECT_EQ(ComposePo(c), "msgid \"\"\nmsgstr \"\"\n\n#: main:1\nmsgid \"A\"\nmsgstr \"x\"\r\n");
  EXPECT_THROW(c.SavesSlot(2001), std::out_of_range);
  EXPECT_THROW(c.SavesSlot(-1), std::out_of_range);
}

// Agreeing catalogs of every shape the reader and writer both understand:
// comments before and after references, continuation lines, LF or CR LF, one
// to three blank lines, a final line end or none.
std::string RandomAgreeingCatalog(std::mt19937& rng, int entries) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::string eol = pick(2) ? "\r\n" : "\n";
  const std::vector<std::string> pieces = {"",
                                           "Hello",
                                           "a \\\"quoted\\\" word",
                                           "%s of %d",
                                           "tab\\there",
                                           "C:\\\\dir\\\\",
                                           "  spaced  ",
                                           "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"};
  auto value = [&](const std::string& keyword) {
    std::string v = keyword + " \"" + pieces[pick(pieces.size())] + "\"" + eol;
    for (int i = pick(3); i > 0; --i)
      v += std::string(pick(2) ? "  " : "") + "\"" + pieces[pick(pieces.size())] + "\"" + eol;
    return v;
  };
  std::string text = "# header" + eol + "msgid \"\"" + eol + "msgstr \"\"" + eol +
                     "\"Content-Type: text/plain; charset=UTF-8\\n\"" + eol;
  for (int i = 0; i < entries; ++i) {
    for (int b = 1 + pick(3); b > 0; --b) text += (pick(4) ? "" : "  ") + eol;
    if (pick(3) == 0) text += "#. extracted" + eol;
    text += "#: src/f" + std::to_string(i) + ".c:" + std::to_string(i) + eol;
    if (pick(2)) text += "  #: src/more.c:1" + eol;
    if (pick(3) == 0) text += "#, c-format" + eol;
    if (pick(4) == 0) text += "msgctxt \"ctx\"" + eol;
    text += value("msgid") + value("msgstr");
  }
  if (pick(2)) text.resize(text.size() - eol.size());
  return text;
}

TEST(PoWriterTest, AgreeingCatalogsComposeExactlyAsTheLiteralDivision) {
  std::mt19937 rng(20261222);
  TempDir dir;
  for (int round = 0; round < 200; ++round) {
    const int entries = 1 + static_cast<int>(rng() % 12);
    const std::string text = RandomAgreeingCatalog(rng, entries);
    auto c = LoadText(dir, text);
    ASSERT_EQ(c->EntryCount(), entries) << text;
    for (int s = 0; s < entries; ++s) {
      ASSERT_TRUE(c->SavesSlot(s)) << s << "\n" << text;
      if (rng() % 2) c->MsgStrs.at(s) = "new\r\n\"typed\" " + std::to_string(s) + "\\";
    }
    const std::string out = ComposePo(*c);
    ASSERT_EQ(out, LiteralCompose(*c)) << text;

    // Reading the saved file gives the same entries and translations back.
    auto again = LoadText(dir, out, "again.po");
    for (int s = 0; s < entries; ++s) {
      ASSERT_EQ(again->MsgMods.at(s), c->MsgMods.at(s));
      ASSERT_EQ(again->MsgIds.at(s), c->MsgIds.at(s));
      ASSERT_EQ(MsgMod::QuoteLines(again->MsgStrs.at(s)), MsgMod::QuoteLines(c->MsgStrs.at(s)));
    }
    // A second save of the saved file changes nothing more.
    ASSERT_EQ(ComposePo(*again), out);
  }
}

TEST(SavePoTest, SavesAndReloadsTheSameTranslations) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(50));
  c->MsgStrs.at(7) = "seven \"7\"";
  PotMod::SavePo(dir.File("out.po"), *c);
  EXPECT_EQ(ReadBytes(dir.File("out.po")), ComposePo(*c));
  auto again = LoadText(dir, ReadBytes(dir.File("out.po")), "again.po");
  EXPECT_EQ(again->MsgStrs.at(7), "seven \\\"7\\\"");
  EXPECT_EQ(again->MsgStrs.at(8), "old 8");
}

TEST(SavePoTest, AReadOnlyTargetIsRefusedAndKept) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(3));
  WriteBytes(dir.File("locked.po"), "keep me");
  std::filesystem::permissions(dir.File("locked.po"), std::filesystem::perms::owner_read);
  EXPECT_THROW(PotMod::SavePo(dir.File("locked.po"), *c), FileError);
  EXPECT_EQ(ReadBytes(dir.File("locked.po")), "keep me");
}

TEST(SavePoTest, ASaveThatFailsHalfWayLeavesTheOldFileWhole) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(500));
  const std::string original = ReadBytes(dir.File("in.po"));
  ASSERT_GT(original.size(), 20000u);

  // The file size limit stops the write part way, as a full disk would.
  bool failed = false;
  {
    FileSizeLimit full_disk(8192);
    try {
      PotMod::SavePo(dir.File("in.po"), *c);
    } catch (const FileError& e) {
      failed = true;
      EXPECT_EQ(e.path(), dir.File("in.po"));
    }
  }

  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadBytes(dir.File("in.po")), original);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
