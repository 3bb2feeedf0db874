#include <gtest/gtest.h>

#include "3_catalog/pot_mod.h"
#include "4_session/catalog_search.h"
#include "tests/po_fixtures.h"

namespace {

// Each field holds a word of its own, so a hit says which field was searched.
const char* const kFields =
    "msgid \"\"\n"
    "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "#: src/alpha.c:1\n"
    "msgid \"Open the File\"\n"
    "msgstr \"\xd0\x9e\xd1\x82\xd0\xba\xd1\x80\xd1\x8b\xd1\x82\xd1\x8c "
    "\xd0\xa4\xd0\xb0\xd0\xb9\xd0\xbb\"\n"
    "\n"
    "# translator remark\n"
    "#: src/beta.c:2\n"
    "#. extracted hint\n"
    "#, c-format\n"
    "#| msgid \"earlier text\"\n"
    "msgid \"Save\"\n"
    "msgstr \"\xd8\xad\xd9\x81\xd8\xb8\"\n"
    "\n"
    "#: src/gamma.c:3\n"
    "msgctxt \"contextword\"\n"
    "msgid \"Quit\"\n"
    "msgstr \"\"\n"
    "\"Second line\"\n";

TEST(CatalogSearchTest, FindsInEveryFieldIgnoringCase) {
  TempDir dir;
  auto c = LoadText(dir, kFields);
  CatalogSearch search(*CatalogCodec::ForName("UTF-8"));
  struct Case {
    const char* name;
    QString needle;
    int expected;  // the slot found going on from slot 2, -1 for none
  };
  const std::vector<Case> cases = {
      {"msgid", "open THE", 0},
      {"translation, Cyrillic folded",
       QString::fromUtf8("\xd0\xbe\xd0\xa2\xd0\x9a\xd0\xa0\xd0\xab"), 0},
      {"translation, Cyrillic capital", QString::fromUtf8("\xd0\xa4\xd0\x90\xd0\x99\xd0\x9b"), 0},
      {"translation, Arabic", QString::fromUtf8("\xd8\xad\xd9\x81\xd8\xb8"), 1},
      {"translation, second line", "second LINE", 2},
      {"reference", "BETA.c:2", 1},
      {"translator comment", "Translator Remark", 1},
      {"extracted comment", "extracted", 1},
      {"flag line", "C-FORMAT", 1},
      {"previous msgid", "earlier", 1},
      {"nothing", "nowhere", -1},
      {"across two fields", "file src", -1},
      {"context is no field of the list", "contextword", -1},
      {"empty", "", -1},
  };
  for (const Case& k : cases) EXPECT_EQ(search.FindNext(*c, k.needle, 2), k.expected) << k.name;
}

TEST(CatalogSearchTest, GoesOnAfterTheCurrentRowAndRoundToItself) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(6));
  CatalogSearch search;
  EXPECT_EQ(search.FindNext(*c, "ID", 1), 2);
  EXPECT_EQ(search.FindNext(*c, "ID", 5), 0);
  EXPECT_EQ(search.FindNext(*c, "ID", -1), 0);
  EXPECT_EQ(search.FindNext(*c, "id 3", 3), 3);  // only the current row matches
  EXPECT_EQ(search.FindNext(*c, "id 3", 4), 3);
  EXPECT_EQ(search.FindNext(Catalog(), "id", 0), -1);
}

TEST(CatalogSearchTest, SeesStoredTranslationsAndNewCatalogs) {
  TempDir dir;
  auto c = LoadText(dir, ManyEntries(4));
  CatalogSearch search;
  EXPECT_EQ(search.FindNext(*c, "fresh", 0), -1);
  c->MsgStrs.at(2) = "Fresh work";
  EXPECT_EQ(search.FindNext(*c, "fresh", 0), 2);
  EXPECT_TRUE(search.Matches(*c, 2, "WORK"));
  EXPECT_FALSE(search.Matches(*c, 1, "WORK"));

  auto other = LoadText(dir, kFields, "other.po");
  search.Reset(*CatalogCodec::ForName("UTF-8"));
  EXPECT_EQ(search.FindNext(*other, "remark", 0), 1);
  EXPECT_EQ(search.FindNext(*other, "fresh", 0), -1);
}

TEST(CatalogSearchTest, DecodesInTheCatalogsCharset) {
  TempDir dir;
  // "Файл" in KOI8-R, and the Arabic "حفظ" in CP1256.
  auto koi = LoadText(dir, "#: a:1\nmsgid \"File\"\nmsgstr \"\xe6\xc1\xca\xcc\"\n", "koi.po");
  CatalogSearch search(*CatalogCodec::ForName("KOI8-R"));
  EXPECT_EQ(search.FindNext(*koi, QString::fromUtf8("\xd1\x84\xd0\x90\xd0\x99\xd0\xbb"), 0), 0);
  auto arabic = LoadText(dir, "#: a:1\nmsgid \"Save\"\nmsgstr \"\xcd\xdd\xd9\"\n", "ar.po");
  search.Reset(*CatalogCodec::ForName("CP1256"));
  EXPECT_EQ(search.FindNext(*arabic, QString::fromUtf8("\xd8\xad\xd9\x81\xd8\xb8"), 0), 0);
  // Read as Latin-1 the same bytes are other letters.
  search.Reset(CatalogCodec());
  EXPECT_EQ(search.FindNext(*arabic, QString::fromUtf8("\xd8\xad\xd9\x81\xd8\xb8"), 0), -1);
  EXPECT_EQ(search.FindNext(*arabic, QString::fromLatin1("\xcd\xdd\xd9"), 0), 0);
}

}  // namespace

namespace {

// A phrase whose words stand on two quoted pieces is found as gettext joins
// the pieces, in a msgid as in a translation, and never across two fields.
TEST(CatalogSearchTest, FindsAPhraseSplitAcrossQuotedPieces) {
  TempDir dir;
  auto c = LoadText(dir,
                    "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                    "#: a.c:1\nmsgid \"\"\n\"Send the Referer \"\n\"header\"\nmsgstr \"\"\n\n"
                    "#: b.c:2\nmsgid \"Other\"\nmsgstr \"\"\n\"ein langer \"\n\"Satz\"\n");
  CatalogSearch search(*CatalogCodec::ForName("UTF-8"));
  EXPECT_EQ(search.FindNext(*c, QStringLiteral("referer header"), 1), 0);
  EXPECT_EQ(search.FindNext(*c, QStringLiteral("langer satz"), 0), 1);
  EXPECT_EQ(search.FindNext(*c, QStringLiteral("headerother"), 0), -1);
}

}  // namespace

namespace {

// Every entry holds "id N" and "old N"; the plural entries every fifth one.
std::string EntriesWithPlurals(int entries) {
  std::string text =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n";
  for (int i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    text += "\n#: src/main.c:" + n + "\nmsgid \"id " + n + "\"\n";
    text += i % 5 == 4 ? "msgid_plural \"ids " + n + "\"\nmsgstr[0] \"old " + n +
                             "\"\nmsgstr[1] \"olds " + n + "\"\n"
                       : "msgstr \"old " + n + "\"\n";
  }
  return text;
}

// What a search that has seen every change finds must be what one that reads
// the catalog afresh finds, from every row, for needles of every field.
void ExpectSameAsAFreshSearch(CatalogSearch& kept, const Catalog& catalog,
                              const std::vector<QString>& needles) {
  for (const QString& needle : needles)
    for (std::int32_t from = -1; from < catalog.EntryCount(); ++from) {
      CatalogSearch fresh(*CatalogCodec::ForName("UTF-8"));
      ASSERT_EQ(kept.FindNext(catalog, needle, from), fresh.FindNext(catalog, needle, from))
          << needle.toStdString() << " from " << from;
    }
}

// Translations that grow past what they took, shrink, empty and grow again,
// one by one and all at once, as storing, Replace All and undo change them.
TEST(CatalogSearchTest, FollowsEveryChangedTranslation) {
  TempDir dir;
  auto c = LoadText(dir, EntriesWithPlurals(30));
  CatalogSearch search(*CatalogCodec::ForName("UTF-8"));
  ASSERT_EQ(search.FindNext(*c, "old 7", 0), 7);
  const std::vector<QString> needles = {"old 7",  "new",   "NEW 12", "longer text",
                                        "olds 9", "short", "id 2",   "main.c:29"};

  c->MsgStrs.at(7) = "a much longer text than it had: new";  // no longer fits its place
  c->MsgStrs.at(12) = "new 12";                              // fits
  c->MsgStrs.at(3) = "";
  c->Plurals.Store(9, 1, "new olds 9, longer than before");
  c->Plurals.Store(14, 0, "short");
  EXPECT_EQ(search.FindNext(*c, "old 7", 0), -1);
  EXPECT_EQ(search.FindNext(*c, "new", 0), 7);
  EXPECT_EQ(search.FindNext(*c, "new", 7), 9);  // a form kept aside, before the next in place
  EXPECT_EQ(search.FindNext(*c, "new", 9), 12);
  EXPECT_TRUE(search.Matches(*c, 7, "LONGER"));
  EXPECT_FALSE(search.Matches(*c, 3, "old 3"));
  EXPECT_FALSE(search.Matches(*c, 3, "ld 3"));  // nothing left of the longer text
  ExpectSameAsAFreshSearch(search, *c, needles);

  // Back as read, then every translation longer than its place at once.
  c->MsgStrs.at(7) = "old 7";
  EXPECT_EQ(search.FindNext(*c, "old 7", 0), 7);
  for (std::int32_t slot = 0; slot < c->EntryCount(); ++slot) {
    const std::string text = "new longer text " + std::to_string(slot);
    if (c->Plurals.Entry(slot) != nullptr)
      c->Plurals.Store(slot, 0, text);
    else
      c->MsgStrs.at(static_cast<std::size_t>(slot)) = text;
  }
  EXPECT_EQ(search.FindNext(*c, "longer text 29", 0), 29);
  EXPECT_EQ(search.FindNext(*c, "new", 29), 0);
  ExpectSameAsAFreshSearch(search, *c, needles);
  c->MsgStrs.at(5) = "short";
  ExpectSameAsAFreshSearch(search, *c, needles);
}

// A save reads the text it wrote anew: the entries whose msgid, references
// or comment lines differ there are found by what they hold now.
TEST(CatalogSearchTest, FollowsATextReadAnew) {
  TempDir dir;
  const std::string text = EntriesWithPlurals(30);
  auto c = LoadText(dir, text);
  CatalogSearch search(*CatalogCodec::ForName("UTF-8"));
  ASSERT_EQ(search.FindNext(*c, "id 7", 0), 7);
  const std::vector<QString> needles = {"id 7",   "old 3", "main.c:12", "renamed",
                                        "remark", "fuzzy", "ids 9",     "elsewhere"};

  PotMod::ReadPo(text, *c);  // as written, as after a save without edits
  EXPECT_EQ(search.FindNext(*c, "id 7", 0), 7);
  ExpectSameAsAFreshSearch(search, *c, needles);

  std::string changed = text;
  const auto replace = [&changed](const std::string& from, const std::string& to) {
    changed.replace(changed.find(from), from.size(), to);
  };
  replace("msgid \"id 7\"", "msgid \"renamed entry\"");
  replace("#: src/main.c:12\n", "#: src/elsewhere.c:12\n");
  replace("#: src/main.c:15\n", "#: src/main.c:15\n# a remark\n#, fuzzy\n");
  replace("msgstr \"old 3\"", "msgstr \"\"");
  PotMod::ReadPo(changed, *c);
  ASSERT_EQ(c->EntryCount(), 30);
  EXPECT_EQ(search.FindNext(*c, "id 7", 0), -1);
  EXPECT_EQ(search.FindNext(*c, "renamed", 0), 7);
  EXPECT_EQ(search.FindNext(*c, "main.c:12", 0), -1);
  EXPECT_EQ(search.FindNext(*c, "remark", 0), 15);
  EXPECT_EQ(search.FindNext(*c, "elsewhere", 0), 12);
  EXPECT_EQ(search.FindNext(*c, "old 3", 0), -1);
  ExpectSameAsAFreshSearch(search, *c, needles);

  PotMod::ReadPo(EntriesWithPlurals(12), *c);  // fewer entries
  EXPECT_EQ(search.FindNext(*c, "renamed", 0), -1);
  ExpectSameAsAFreshSearch(search, *c, needles);
}

// ASCII folds without decoding; every other text is decoded and folded by
// Qt, and a needle folds the same way, whichever of the two it meets.
TEST(CatalogSearchTest, FoldsAsciiAndOtherTextsAlike) {
  TempDir dir;
  auto c = LoadText(dir,
                    "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                    "#: a.c:1\nmsgid \"KELVIN\"\nmsgstr \"\"\n\n"
                    "#: b.c:2\nmsgid \"\xc3\x89\x63ole OPEN\"\nmsgstr \"\"\n\n"
                    "#: c.c:3\nmsgid \"\xe2\x84\xaa\x65lvin sign\"\nmsgstr \"\"\n");
  CatalogSearch search(*CatalogCodec::ForName("UTF-8"));
  EXPECT_EQ(search.FindNext(*c, "open", 2), 1);
  EXPECT_EQ(search.FindNext(*c, QString::fromUtf8("\xc3\xa9\x63OLE"), 2), 1);
  // The Kelvin sign folds to a small k.
  EXPECT_EQ(search.FindNext(*c, "kelvin sign", 0), 2);
  EXPECT_EQ(search.FindNext(*c, QString::fromUtf8("\xe2\x84\xaa\x65lvin"), 2), 0);
  // A NUL matches nothing: it would only ever match between two fields.
  EXPECT_EQ(search.FindNext(*c, QString(QChar(0)), 0), -1);
  EXPECT_EQ(search.FindNext(*c, QStringLiteral("kelvin") + QChar(0), 0), -1);
}

}  // namespace
