// Plural entries through the whole core: read with the catalog, saved form by
// form, counted, found and validated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3_catalog/pot_mod.h"
#include "4_session/catalog_search.h"
#include "4_session/catalog_validation.h"
#include "4_session/entry_state.h"
#include "tests/po_fixtures.h"

namespace {

// Slot 0 plain; 1 plural, all three forms; 2 plural, form 2 missing; 3 plural,
// all forms empty; 4 plural with a gap in its indices (kept); 5 plain.
const std::string kRussian =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: demo 1.0\\n\"\n"
    "\"PO-Revision-Date: 2024-01-01 00:00+0000\\n\"\n"
    "\"Last-Translator: A <a@example.org>\\n\"\n"
    "\"Language-Team: Russian <ru@example.org>\\n\"\n"
    "\"Language: ru\\n\"\n"
    "\"MIME-Version: 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n"
    "\"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && \"\n"
    "\"n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n"
    "\n"
    "#: src/a.c:1\n"
    "msgid \"Open\"\n"
    "msgstr \"Открыть\"\n"
    "\n"
    "#: src/a.c:2\n"
    "#, c-format\n"
    "msgid \"%d file\"\n"
    "msgid_plural \"%d files\"\n"
    "msgstr[0] \"%d файл\"\n"
    "msgstr[1] \"%d файла\"\n"
    "msgstr[2] \"%d файлов\"\n"
    "\n"
    "#: src/a.c:3\n"
    "msgid \"%d folder\"\n"
    "msgid_plural \"%d folders\"\n"
    "msgstr[0] \"%d папка\"\n"
    "msgstr[1] \"%d папки\"\n"
    "\n"
    "#: src/a.c:4\n"
    "msgid \"line\"\n"
    "msgid_plural \"lines\"\n"
    "msgstr[0] \"\"\n"
    "msgstr[1] \"\"\n"
    "msgstr[2] \"\"\n"
    "\n"
    "#: src/a.c:5\n"
    "msgid \"day\"\n"
    "msgid_plural \"days\"\n"
    "msgstr[0] \"день\"\n"
    "msgstr[2] \"дней\"\n"
    "\n"
    "#: src/a.c:6\n"
    "msgid \"Close\"\n"
    "msgstr \"\"\n";

// Loads one Russian catalog of six entries afresh for each test, then edits it in memory and asks
// the other parts of the core what they make of it. Plural texts are changed through
// Plurals.Store(slot, form, text), plain ones through the MsgStrs table, and the tests share
// nothing but the constant text. Composing the catalog gives the bytes a save would write, which
// the tests compare, read back or hand to validation. A last test outside the fixture repeats
// store, compose and read back for a double-byte charset.
class PluralCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override { catalog_ = LoadText(dir_, kRussian); }
  // Declared before catalog_, so it is destroyed after it.
  TempDir dir_;
  std::unique_ptr<Catalog> catalog_;
};

TEST_F(PluralCatalogTest, ReadingKeepsTheTablesAndAddsTheForms) {
  const PluralForms& plurals = catalog_->Plurals;
  EXPECT_EQ(plurals.rule().origin, PluralRule::Origin::kHeader);
  EXPECT_EQ(plurals.rule().forms, 3);
  // The tables hold a plural entry's msgid and its form 0.
  EXPECT_EQ(catalog_->MsgIds.at(1), "%d file");
  EXPECT_EQ(catalog_->MsgStrs.at(1), "%d файл");
  EXPECT_EQ(catalog_->EntryCount(), 6);

  const PluralEntry* entry = plurals.Entry(1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->msgid, "%d file");
  EXPECT_EQ(entry->msgid_plural, "%d files");
  EXPECT_EQ(entry->forms, (std::vector<std::string>{"%d файл", "%d файла", "%d файлов"}));
  // The file lists only msgstr[0] and msgstr[1] here. The count of 3 comes from nplurals, and the
  // missing form reads as an empty string instead of throwing.
  EXPECT_EQ(plurals.FormCount(2), 3);
  EXPECT_EQ(plurals.Form(2, 2), "");
  EXPECT_EQ(plurals.Entry(0), nullptr);
  EXPECT_EQ(plurals.Entry(5), nullptr);

  // Only slot 4 is refused, since its indices go 0, 2. Slot 2 also lacks a form, but its indices
  // 0, 1 run on without a gap, so a save can still append form 2.
  const bool saves[] = {true, true, true, true, false, true};
  for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(catalog_->SavesSlot(slot), saves[slot]) << slot;
  EXPECT_NE(plurals.Entry(4)->kept_because.find("0, 1, 2"), std::string::npos);
}

TEST_F(PluralCatalogTest, SavingWritesOnlyTheChangedForms) {
  // Nothing is edited yet, so the text must come back byte for byte. That makes each later
  // difference the work of the stores below.
  EXPECT_EQ(PotMod::ComposePo(*catalog_), kRussian);
  catalog_->Plurals.Store(1, 1, "%d файла!");
  catalog_->Plurals.Store(2, 2, "%d папок");
  catalog_->Plurals.Store(4, 1, "%d дня");  // kept: never written
  catalog_->MsgStrs.at(5) = "Закрыть";
  std::string expected = kRussian;
  // Replaces the first match only, so each pattern has to be unique up to that point. The ASSERT
  // leaves just the lambda, not the test.
  const auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  replace("msgstr[1] \"%d файла\"", "msgstr[1] \"%d файла!\"");
  // Slot 2 had no msgstr[2] line; the filled-in form gets a new line right after the last one
  // present.
  replace("msgstr[1] \"%d папки\"\n", "msgstr[1] \"%d папки\"\nmsgstr[2] \"%d папок\"\n");
  // The msgid is part of the pattern because the header holds an empty msgstr too, and that one
  // would be found first.
  replace("msgid \"Close\"\nmsgstr \"\"", "msgid \"Close\"\nmsgstr \"Закрыть\"");
  EXPECT_EQ(PotMod::ComposePo(*catalog_), expected);

  // What was written reads back as stored, and the filled-in entry is whole.
  const auto again = LoadText(dir_, expected, "again.po");
  EXPECT_EQ(again->Plurals.Entry(1)->forms, catalog_->Plurals.Entry(1)->forms);
  EXPECT_EQ(again->Plurals.Entry(2)->forms,
            (std::vector<std::string>{"%d папка", "%d папки", "%d папок"}));
  EXPECT_TRUE(again->SavesSlot(2));
}

// Slot 2 counts as untranslated although two of its three forms have text, and slot 4 is reported
// as kept whatever its forms hold. After each store the changed slot is refreshed before its state
// is asked again.
TEST_F(PluralCatalogTest, APluralEntryIsTranslatedOnlyWithEveryForm) {
  EntryStates states(*catalog_);
  const std::vector<std::string> expected = {"translated",   "translated", "untranslated",
                                             "untranslated", "kept",       "untranslated"};
  for (int slot = 0; slot < 6; ++slot)
    EXPECT_EQ(StateName(states.At(slot)), expected[static_cast<std::size_t>(slot)]) << slot;
  catalog_->Plurals.Store(2, 2, "%d папок");
  states.Refresh(*catalog_, 2);
  EXPECT_EQ(StateName(states.At(2)), std::string("translated"));
  // A form holding nothing but a line break counts as empty, so this one store takes the whole
  // entry back to untranslated.
  catalog_->Plurals.Store(1, 0, "\r\n");
  states.Refresh(*catalog_, 1);
  EXPECT_EQ(StateName(states.At(1)), std::string("untranslated"));
  // Slots 3 and 5 need work as well; slot 1 is the nearest after 0, and it qualifies only because
  // of the store above.
  EXPECT_EQ(states.NextNeedingWork(0, true), 1);
}

TEST_F(PluralCatalogTest, FindLooksAtTheMsgidPluralAndEveryForm) {
  CatalogSearch search(*CatalogCodec::ForName("UTF-8"));
  struct Case {
    const char* needle;
    int from;
    int slot;
    int form;
  };
  // The search for "файла" starts at slot 3 and ends at slot 1, so it goes on from the start after
  // the last entry. A match in the msgid gives form -1 and wins over the msgid_plural: "%d
  // folders" contains "%d folder" too, yet the answer is -1 and not 1. For "дней" the form is 2,
  // the index written in the file, not its position among the two forms present.
  const Case cases[] = {
      {"ФАЙЛОВ", 0, 1, 2},                               // the last form, ignoring case
      {"файла", 3, 1, 1},      {"%d folders", 0, 2, 1},  // only the msgid_plural holds it
      {"%d folder", 0, 2, -1},                           // the msgid, shown with form 0
      {"lines", 0, 3, 1},      {"дней", 0, 4, 2},        // kept entries are found too
      {"nowhere", 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.needle);
    const int slot = search.FindNext(*catalog_, QString::fromUtf8(c.needle), c.from);
    EXPECT_EQ(slot, c.slot);
    // FormMatching is asked only about a slot that was found, so the form of the "nowhere" case is
    // not compared.
    if (slot >= 0) {
      EXPECT_EQ(search.FormMatching(*catalog_, slot, QString::fromUtf8(c.needle)), c.form);
    }
  }
  // The same search object must find text stored after its earlier searches, here in a form that
  // was empty when the catalog was read.
  catalog_->Plurals.Store(3, 2, "строк");
  EXPECT_EQ(search.FindNext(*catalog_, QString::fromUtf8("СТРОК"), 0), 3);
  EXPECT_EQ(search.FormMatching(*catalog_, 3, QString::fromUtf8("СТРОК")), 2);
}

TEST_F(PluralCatalogTest, ValidationNamesEmptyFormsOfPartlyFilledEntries) {
  // Turns slot 3 from wholly empty into partly filled, so its forms 0 and 2 are now listed. Slot 2
  // is listed for its missing last form and slot 4 for its gap, though a save leaves that entry
  // alone.
  catalog_->Plurals.Store(3, 1, "строки");
  std::vector<std::string> found;
  for (const ValidationProblem& p : EmptyPluralForms(*catalog_))
    found.push_back(p.reference + ": " + p.message + " @" + std::to_string(p.slot) + "/" +
                    std::to_string(p.form));
  EXPECT_EQ(found, (std::vector<std::string>{"src/a.c:3: plural form 2 is empty @2/2",
                                             "src/a.c:4: plural form 0 is empty @3/0",
                                             "src/a.c:4: plural form 2 is empty @3/2",
                                             "src/a.c:5: plural form 1 is empty @4/1"}));
}

TEST_F(PluralCatalogTest, AProblemGettextFindsInAFormNamesThatForm) {
  // Without the gap, which gettext takes for a syntax error and stops at.
  std::string text = kRussian;
  const std::string gap = "msgstr[0] \"день\"\n";
  text.insert(text.find(gap) + gap.size(), "msgstr[1] \"дня\"\n");
  catalog_ = LoadText(dir_, text, "whole.po");
  catalog_->Plurals.Store(2, 2, "%d папок");
  // The entry carries the c-format flag and its msgid has %d, so %s in a form does not match.
  catalog_->Plurals.Store(1, 1, "%s файла");  // a format gettext refuses
  const std::vector<ValidationProblem> problems = ValidateText(PotMod::ComposePo(*catalog_));
  ASSERT_FALSE(problems.empty());
  // Without this flag the loop would pass even if no problem mentioned msgstr[1]. Problems about
  // anything else are skipped, not counted as failures.
  bool named = false;
  for (const ValidationProblem& p : problems) {
    SCOPED_TRACE(p.message);

    if (p.message.find("msgstr[1]") == std::string::npos) continue;
    named = true;
    EXPECT_EQ(p.slot, 1);
    EXPECT_EQ(p.form, 1);
  }
  EXPECT_TRUE(named);
}

}  // namespace

namespace {

// In Shift_JIS the character 表 is 95 5C: its trail byte is no backslash.
TEST(PluralDoubleByteTest, FormsAreQuotedByTheCharactersOfTheCharset) {
  const std::string hyou = "\x95\x5C";
  const std::string text =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=Shift_JIS\\n\"\n"
      "\"Plural-Forms: nplurals=1; plural=0;\\n\"\n\n#: a.c:1\nmsgid \"table\"\n"
      "msgid_plural \"tables\"\nmsgstr[0] \"" +
      hyou + "\"\n";
  TempDir dir;
  auto catalog = LoadText(dir, text);
  // A reader going byte by byte would take 5C as escaping the closing quote and find the value
  // unfinished.
  ASSERT_TRUE(catalog->SavesSlot(0)) << catalog->Plurals.Entry(0)->kept_because;
  EXPECT_EQ(catalog->Plurals.Form(0, 0), hyou);
  catalog->Plurals.Store(0, 0, hyou + "\"" + hyou);
  const std::string saved = PotMod::ComposePo(*catalog);
  // Just one backslash is added, in front of the quote. Both 5C trail bytes stay single, so the
  // value is 95 5C, 5C 22, 95 5C.
  EXPECT_NE(saved.find("msgstr[0] \"" + hyou + "\\\"" + hyou + "\"\n"), std::string::npos) << saved;
  const auto again = LoadText(dir, saved, "again.po");
  // A form read from a file keeps its escapes as written, so it differs from the stored text by
  // the backslash before the quote.
  EXPECT_EQ(again->Plurals.Form(0, 0), hyou + "\\\"" + hyou);
  EXPECT_TRUE(again->SavesSlot(0));
}

}  // namespace
