// Inputs on which the fuzz target (fuzz/po_fuzzer.cpp) once found a broken
// save promise, replayed through the same checker, so that each stays fixed.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "3_catalog/catalog.h"
#include "3_catalog/pot_mod.h"
#include "fuzz/po_round_trip.h"
#include "tests/po_fixtures.h"
#include "tests/test_support.h"

namespace {

struct Finding {
  const char* name;
  std::string bytes;
};

// Each input goes through real files as well as through memory, whatever path
// the fuzzer happened to take with it.
void ExpectRoundTrips(const std::vector<Finding>& findings) {
  TempDir dir;
  const std::string prefix = dir.File("");
  auto ws = std::make_unique<po_fuzz::Workspace>();
  for (const Finding& f : findings)
    EXPECT_EQ(po_fuzz::CheckRoundTrip(f.bytes, *ws, &prefix), "") << f.name;
}

// A plain entry whose value is followed at once by a comment line, with no
// blank line between, used to gain a blank line on saving. The comment opens
// the next entry, as for gettext, and a save keeps it there.
TEST(FuzzRegressionTest, ACommentRightAfterAValueBelongsToTheNextEntry) {
  ExpectRoundTrips({
      {"comment ends the file", "#:\nmsgstr\"\"\n#"},
      {"entry after the comment", "#:\nmsgstr\"\"\n#\n\n#:"},
      {"msgid after the comment", "#:\nmsgstr\"\"\n#\nmsgid\"a\""},
      {"obsolete tail without a blank line",
       "#: a.c:1\nmsgid \"A\"\nmsgstr \"a\"\n#~ msgid \"B\"\n#~ msgstr \"b\"\n"},
      {"CR LF",
       "#: a\r\nmsgid \"A\"\r\nmsgstr \"a\"\r\n# note\r\n\r\n#: b\r\nmsgid \"B\"\r\nmsgstr "
       "\"b\"\r\n"},
  });

  // The same fault seen as the translator sees it, without the checker.
  TempDir dir;
  auto c =
      LoadText(dir, "#: a\nmsgid \"A\"\nmsgstr \"a\"\n# note\n\n#: b\nmsgid \"B\"\nmsgstr \"b\"\n");
  ASSERT_EQ(c->EntryCount(), 2);
  c->MsgStrs.at(0) = std::string("x");  // assigning a literal trips GCC 12 -Werror=restrict at -O3
  const std::string saved = PotMod::ComposePo(*c);
  auto again = LoadText(dir, saved, "again.po");
  EXPECT_EQ(again->EntryCount(), 2);
  EXPECT_EQ(again->MsgComments.at(1), "# note");
  EXPECT_EQ(again->Record(1).entry.Of(again->PoText),
            "# note\n\n#: b\nmsgid \"B\"\nmsgstr \"b\"\n");
  EXPECT_EQ(again->MsgStrs.at(0), "x");
  EXPECT_EQ(again->MsgMods.at(1), "#: b");
}

// A quoted line after a comment that follows a plural form was taken into
// that form, so its span reached over the comment and an edit of the form
// would have overwritten the comment. Such an entry, which gettext refuses,
// is kept as it stands.
TEST(FuzzRegressionTest, AQuotedLineAfterACommentIsNoPartOfAPluralForm) {
  const std::string header =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Plural-Forms: nplurals=2; plural=n!=1;\\n\"\n\n";
  const std::string entry = "#: a.c:2\nmsgid \"day\"\nmsgid_plural \"days\"\nmsgstr[0] \"den\"\n";
  ExpectRoundTrips({
      {"after the last form", header + entry + "# \"\"\n\"X\"\n"},
      {"between forms", header + entry + "# c\n\"X\"\nmsgstr[1] \"dny\"\n"},
      {"CR LF", header + entry + "#\r\n\"X\"\r\n\r\n#: b\nmsgid \"B\"\nmsgstr \"b\"\n"},
  });

  TempDir dir;
  // The comment and the quoted line after it open an entry of their own,
  // which holds no keyword and is copied through.
  auto c = LoadText(dir, header + entry + "# note\n\"X\"\n");
  ASSERT_EQ(c->EntryCount(), 1);
  EXPECT_TRUE(c->SavesSlot(0));
  c->Plurals.Store(0, 0, "dzien");
  EXPECT_EQ(PotMod::ComposePo(*c),
            header + Replaced(entry, "\"den\"", "\"dzien\"") + "# note\n\"X\"\n");
}

// A msgid of two strings on one line reads, for gettext, as the two joined;
// the tables would hold the quotes between them, so the entry is kept as it
// stands and says why, rather than show another source text.
TEST(FuzzRegressionTest, TwoStringsOnASourceLineKeepTheEntry) {
  const std::string header = "msgid \"\"\nmsgstr \"\"\n\n";
  ExpectRoundTrips({
      {"msgid", header + "msgid \"Say \\\"yes\\\" or \"\"no\\\\\"\nmsgstr \"x\"\n"},
      {"msgctxt", header + "msgctxt \"a\" \"b\"\nmsgid \"c\"\nmsgstr \"x\"\n"},
      {"msgid_plural", header + "msgid \"f\"\nmsgid_plural \"a\"\"b\"\nmsgstr[0] \"x\"\n"},
      {"a msgctxt that ends the file",
       header + "msgid \"a\"\nmsgstr \"b\"\n\n#+: c\nmsgctxt \"re\"\n"},
      // Kept for its translation first, which is the one reason it gives.
      {"and a translation of two strings", header + "msgid \"a\"\"b\"\nmsgstr \"x\"\"y\"\n"},
  });
  TempDir dir;
  auto c = LoadText(dir, header + "msgid \"a\" \"b\"\nmsgstr \"x\"\n");
  ASSERT_EQ(c->EntryCount(), 1);
  EXPECT_FALSE(c->SavesSlot(0));
  EXPECT_EQ(c->Record(0).kept, KeptReason::kSourceQuoting);
}

// A string line marked "#~" inside an entry that is not obsolete, or the other
// way round, was taken into the value, though gettext refuses the entry
// ("inconsistent use of #~"); a save could then have rewritten the marked
// line as part of the translation. Such an entry is kept as it stands.
TEST(FuzzRegressionTest, AStringOfTheOtherObsolescenceKeepsTheEntry) {
  const std::string header =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  const struct {
    const char* name;
    std::string entry;
    bool listed_entry_kept;
  } cases[] = {
      {"after a msgstr", "#: a.c:1\nmsgid \"A\"\nmsgstr \"a\"\n#~ \"b\"\n", true},
      {"the msgstr's only string", "#: a.c:1\nmsgid \"A\"\nmsgstr\n#~ \"a\"\n", true},
      {"after a msgid", "#: a.c:1\nmsgid \"A\"\n#~ \"B\"\nmsgstr \"a\"\n", true},
      {"after a plural form",
       "#: a.c:1\nmsgid \"A\"\nmsgid_plural \"As\"\nmsgstr[0] \"a\"\n#~\"b\"\nmsgstr[1] \"as\"\n",
       true},
      // The obsolete entry is never listed or written; the one after it is
      // sound and stays writable.
      {"an active string in an obsolete entry, then an entry",
       "#~ msgid \"O\"\n#~ msgstr \"o\"\n\"p\"\n\n#: a.c:1\nmsgid \"A\"\nmsgstr \"a\"\n", false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = header + c.entry;
    ExpectRoundTrips({{c.name, text}});
    const std::string path = dir.File("check.po");
    WriteBytes(path, text);
    QProcess msgfmt;
    msgfmt.start(QStringLiteral("msgfmt"), {"-o", "/dev/null", QString::fromStdString(path)});
    ASSERT_TRUE(msgfmt.waitForFinished(30000));
    EXPECT_NE(msgfmt.exitCode(), 0) << "gettext reads the text";
    auto catalog = LoadText(dir, text);
    ASSERT_EQ(catalog->EntryCount(), 1);
    EXPECT_EQ(catalog->SavesSlot(0), !c.listed_entry_kept);
    if (c.listed_entry_kept) {
      EXPECT_EQ(catalog->Record(0).kept, KeptReason::kMixedObsolete);
    }
  }
}

// Every seed of the fuzz corpus, one for each shape the fuzzer starts from,
// holds all promises too, through memory and through files.
TEST(FuzzRegressionTest, EverySeedOfTheCorpusKeepsThePromises) {
  TempDir dir;
  const std::string prefix = dir.File("");
  auto ws = std::make_unique<po_fuzz::Workspace>();
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TRANSLATE_FUZZ_CORPUS)) {
    EXPECT_EQ(po_fuzz::CheckRoundTrip(ReadBytes(entry.path().string()), *ws, &prefix), "")
        << entry.path().filename();
    ++seeds;
  }
  EXPECT_GE(seeds, 20);
}

}  // namespace
