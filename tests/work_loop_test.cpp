#include <gtest/gtest.h>

#include "3_catalog/pot_mod.h"
#include "4_session/work_loop.h"
#include "tests/po_fixtures.h"

namespace {

const char* const kLoop =
    "msgid \"\"\n"
    "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "# translator note\n"
    "#: a.c:1\n"
    "#. extracted note\n"
    "#, fuzzy, c-format\n"
    "#| msgid \"old %s\"\n"
    "msgctxt \"menu\"\n"
    "msgid \"File %s\"\n"
    "msgstr \"\xd0\xa4\xd0\xb0\xd0\xb9\xd0\xbb %s\"\n"
    "\n"
    "#: a.c:2\n"
    "msgid \"Edit\"\n"
    "msgstr \"\"\n";

struct Fixture {
  TempDir dir;
  EditingSession session;
  std::unique_ptr<WorkLoop> loop;
  explicit Fixture(const std::string& text) {
    WriteBytes(dir.File("in.po"), text);
    session.Open(dir.File("in.po"));
    loop = std::make_unique<WorkLoop>(session);
  }
};

TEST(WorkLoopTest, StoringAChangedTranslationClearsTheFuzzyFlag) {
  Fixture f(kLoop);
  EXPECT_TRUE(f.loop->IsFuzzy(0));
  f.session.Show(0);
  // Stored unchanged: the translator has not dealt with it yet.
  EXPECT_EQ(f.loop->Store(QString::fromUtf8("\xd0\xa4\xd0\xb0\xd0\xb9\xd0\xbb %s")),
            StoreResult::kStored);
  EXPECT_TRUE(f.loop->IsFuzzy(0));
  EXPECT_EQ(f.loop->Store(QStringLiteral("Datei %s")), StoreResult::kStored);
  EXPECT_FALSE(f.loop->IsFuzzy(0));
  EXPECT_EQ(StateName(f.loop->States().At(0)), std::string("translated"));
  // The flag can be set again, and the save writes it back.
  f.loop->SetFuzzy(0, true);
  EXPECT_EQ(f.loop->Counts().fuzzy, 1);
  f.session.Save();
  const std::string saved = ReadBytes(f.dir.File("in.po"));
  EXPECT_NE(saved.find("#, fuzzy, c-format\n"), std::string::npos);
  EXPECT_NE(saved.find("msgstr \"Datei %s\""), std::string::npos);

  f.session.Show(1);
  EXPECT_EQ(f.loop->Store(QStringLiteral("Bearbeiten")), StoreResult::kStored);
  EXPECT_EQ(f.loop->Counts().untranslated, 0);
  EXPECT_EQ(f.loop->Counts().translated, 1);
}

TEST(WorkLoopTest, StoringAChangedPluralFormClearsTheFuzzyFlag) {
  Fixture f(
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n\n"
      "#: a.c:1\n#, fuzzy\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
      "msgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n");
  ASSERT_TRUE(f.loop->IsFuzzy(0));
  f.session.Show(0);
  EXPECT_EQ(f.loop->Store(QStringLiteral("%d Datei")), StoreResult::kStored);
  EXPECT_TRUE(f.loop->IsFuzzy(0));  // unchanged: still to be dealt with
  EXPECT_EQ(f.loop->Store(QStringLiteral("%d Akte")), StoreResult::kStored);
  EXPECT_FALSE(f.loop->IsFuzzy(0));
  f.session.Save();
  const std::string saved = ReadBytes(f.dir.File("in.po"));
  EXPECT_EQ(saved.find("fuzzy"), std::string::npos) << saved;
  EXPECT_NE(saved.find("msgstr[0] \"%d Akte\""), std::string::npos) << saved;
}

TEST(WorkLoopTest, TurningAFlagIsUnsavedWork) {
  Fixture f(kLoop);
  EXPECT_FALSE(f.session.HasUnsavedTranslations());
  f.loop->SetFuzzy(1, false);  // already clear: nothing changes
  EXPECT_FALSE(f.session.HasUnsavedTranslations());
  f.loop->SetFuzzy(1, true);
  EXPECT_TRUE(f.session.HasUnsavedTranslations());
  EXPECT_THROW(f.loop->SetFuzzy(2, true), std::invalid_argument);
  EXPECT_FALSE(f.loop->CanSetFuzzy(-1));
}

TEST(WorkLoopTest, GivesContextAndEveryCommentLine) {
  Fixture f(kLoop);
  EXPECT_EQ(f.loop->NotesOf(0).context, "menu");
  EXPECT_EQ(f.loop->NotesOf(0).comments,
            QStringList({"# translator note", "#. extracted note", "#, fuzzy, c-format",
                         "#| msgid \"old %s\""}));
  EXPECT_TRUE(f.loop->NotesOf(1).context.isEmpty());
  EXPECT_TRUE(f.loop->NotesOf(1).comments.isEmpty());
  EXPECT_TRUE(f.loop->NotesOf(7).comments.isEmpty());
}

TEST(WorkLoopTest, ListsEveryEntryButTheHeaderAndTheObsoleteOnes) {
  struct Case {
    const char* name;
    std::string text;
    int listed, obsolete;
  };
  const std::string head = "msgid \"\"\nmsgstr \"\"\n\n";
  const std::vector<Case> cases = {
      {"all listed", ManyEntries(3), 3, 0},
      {"no reference line",
       head + "#: a:1\nmsgid \"a\"\nmsgstr \"\"\n\n#. none\nmsgid \"b\"\nmsgstr \"\"\n\n"
              "#: a:3\nmsgid \"c\"\nmsgstr \"\"\n",
       3, 0},
      {"obsolete tail",
       head + "#: a:1\nmsgid \"a\"\nmsgstr \"\"\n\n#~ msgid \"b\"\n#~ msgstr \"\"\n", 1, 1},
      {"a bare msgstr keyword",
       head + "#: a:1\nmsgid \"a\"\nmsgstr \"\"\n\n#: a:2\nmsgid \"b\"\nmsgstr\n\n"
              "#: a:3\nmsgid \"c\"\nmsgstr \"\"\n",
       3, 0},
      {"many entries", ManyEntries(2005), 2005, 0},
  };
  for (const Case& k : cases) {
    Fixture f(k.text);
    EXPECT_EQ(f.session.EntryCount(), k.listed) << k.name;
    EXPECT_EQ(f.session.ObsoleteCount(), k.obsolete) << k.name;
    EXPECT_EQ(f.loop->States().size(), k.listed) << k.name;
  }
}

TEST(WorkLoopTest, ValidatesWhatSaveWouldWrite) {
  Fixture f(kLoop);
  // The fuzzy entry's %s is checked too; once stored as %d it is wrong.
  for (const ValidationProblem& p : f.loop->Validate()) EXPECT_EQ(p.slot, -1) << p.message;
  f.session.Show(0);
  f.loop->Store(QStringLiteral("Datei %d"));
  bool found = false;
  for (const ValidationProblem& p : f.loop->Validate())
    found |= p.slot == 0 && p.reference == "a.c:1" &&
             p.message.find("format specifications") != std::string::npos;
  EXPECT_TRUE(found);
  // The file on disk is not touched by validating.
  EXPECT_EQ(ReadBytes(f.dir.File("in.po")), kLoop);
}

}  // namespace
