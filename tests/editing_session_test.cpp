/*
 * Drives an editing session as the editor would: open a catalog, show an entry, store what was
 * typed, save. Two kinds of pending work are kept apart: text typed but not stored, which the
 * session compares with the entry shown, and translations stored but not saved, which it holds in
 * memory until a save or an open. Much of the file is about what must survive a failure, namely
 * the catalog in memory, the bytes on disk and the path that Save aims at. Catalogs are written as
 * raw bytes, so that charset handling and byte-for-byte preservation can be checked.
 */
#include "4_session/editing_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "3_catalog/pot_mod.h"
#include "tests/po_fixtures.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Entry 0 plain, entry 1 with a msgid and msgstr whose bytes are not valid
// UTF-8, entry 2 a plural entry in a catalog whose header has no plural rule.
const std::string kCatalog =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "#: a.c:1\n"
    "#. a comment\n"
    "msgid \"Open\"\n"
    "msgstr \"Ouvrir\"\n"
    "\n"
    "#: b.c:2\n"
    "msgid \"caf\xE9\"\n"
    "msgstr \"b\xE9\x62\xE9\"\n"
    "\n"
    "#: c.c:3\n"
    "msgid \"file\"\n"
    "msgid_plural \"files\"\n"
    "msgstr[0] \"fichier\"\n"
    "msgstr[1] \"fichiers\"\n";

// Starts each test with kCatalog open from fr.po and no entry shown. The CP1256 setting has no
// effect on it, because the catalog's header names UTF-8.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("fr.po");
    WriteBytes(path_, kCatalog);
    session_.Open(path_);
  }
  TempDir dir_;
  std::string path_;
  EditingSession session_{"CP1256"};
};

// Opening shows no entry by itself: until Show is called, ShownSlot() is empty.
TEST_F(SessionTest, OpenPutsTheNewCatalogInForceWithItsCharset) {
  EXPECT_EQ(session_.catalog().PoPath, path_);
  EXPECT_EQ(session_.EntryCount(), 3);
  EXPECT_EQ(session_.codec().Name(), "UTF-8");
  EXPECT_EQ(session_.ModuleText(1), "#: b.c:2");
  EXPECT_FALSE(session_.ShownSlot().has_value());
  EXPECT_FALSE(session_.HasUnsavedTranslations());

  const ShownEntry entry = session_.Show(0);
  EXPECT_EQ(entry.slot, 0);
  EXPECT_EQ(entry.msgid, "Open");
  EXPECT_EQ(entry.translation, "Ouvrir");
  EXPECT_EQ(entry.comment, "#. a comment");
  EXPECT_EQ(session_.ShownSlot(), 0);
}

// An edit is stored but not saved first, so a failed Open that dropped or reloaded the catalog
// would lose it and be noticed.
TEST_F(SessionTest, AnOpenThatFailsLeavesTheCatalogInForce) {
  session_.Show(0);
  ASSERT_EQ(session_.Store("Ouvrir un fichier").result, StoreResult::kStored);
  const std::string bad = dir_.File("bad.po");
  // This catalog has a header and no entry after it, which Open rejects just like the empty file.
  WriteBytes(bad, "# a header alone\nmsgid \"\"\nmsgstr \"y\"\n");
  const std::string empty = dir_.File("empty.po");
  WriteBytes(empty, "");

  for (const std::string& failing : {bad, empty}) {
    SCOPED_TRACE(failing);
    EXPECT_ANY_THROW(session_.Open(failing));
    EXPECT_EQ(session_.catalog().PoPath, path_);
    EXPECT_EQ(session_.catalog().MsgStrs.at(0), "Ouvrir un fichier");
    EXPECT_EQ(session_.EntryCount(), 3);
    EXPECT_TRUE(session_.HasUnsavedTranslations());
  }

  // A missing file keeps the catalog too, but Save now aims at that name and
  // fails there rather than writing the catalog elsewhere.
  const std::string missing = dir_.File("missing.po");
  EXPECT_THROW(session_.Open(missing), CatalogNotFound);
  EXPECT_EQ(session_.catalog().PoPath, missing);
  EXPECT_EQ(session_.catalog().MsgStrs.at(0), "Ouvrir un fichier");
  EXPECT_THROW(session_.Save(), FileError);
  EXPECT_FALSE(fs::exists(missing));
  // The edit lives in memory alone; the file opened first still has its original bytes.
  EXPECT_EQ(ReadBytes(path_), kCatalog);
}

TEST_F(SessionTest, StoringKeepsTheBytesOfWhatWasNotEdited) {
  struct Case {
    const char* what;
    int slot;
    QString typed;  // empty: the translation as shown; "=msgid": the msgid as shown
    StoreResult result;
    std::string stored;
    bool changed;  // the catalog holds other bytes than before
  };
  // In slot 1 the byte E9 does not decode and is shown as a replacement character. Text left as
  // shown is matched to the original bytes, but once something else is typed around such a
  // character there is no byte to write for it, and the store is refused.
  const Case cases[] = {
      {"an unedited translation keeps bytes that do not decode", 1, "", StoreResult::kStored,
       "b\xE9\x62\xE9", false},
      {"a copied msgid takes the msgid's own bytes", 1, "=msgid", StoreResult::kStored, "caf\xE9",
       true},
      {"an edit is stored in the catalog's charset", 0, U("Ouvrir…"), StoreResult::kStored,
       "Ouvrir\xE2\x80\xA6", true},
      {"a replacement character for bytes that did not decode is refused", 1, U("b\uFFFDb\uFFFD!"),
       StoreResult::kRefused, "b\xE9\x62\xE9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writes the file and opens it again, so that no row sees what an earlier one stored.
    SetUp();
    const ShownEntry shown = session_.Show(c.slot);
    // Resolves the two shorthands after Show, because they stand for text that exists only once
    // the entry is displayed.
    const QString typed = c.typed.isEmpty()     ? shown.translation
                          : c.typed == "=msgid" ? shown.msgid
                                                : c.typed;
    const StoreOutcome outcome = session_.Store(typed);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.changed, c.changed);
    EXPECT_EQ(session_.catalog().MsgStrs.at(c.slot), c.stored);
    // A refused text still counts as unstored, so the editor can go on warning about it; an
    // accepted one equals what is now held.
    EXPECT_EQ(session_.HasUnstoredEdit(typed), c.result == StoreResult::kRefused);
  }
}

TEST_F(SessionTest, PluralEntriesAreShownAndStoredFormByForm) {
  // Forms of a plural entry are kept in Plurals, and storing them must leave MsgIds and MsgStrs
  // for the slot untouched. The two are joined here to compare them in one go at the end.
  const std::string tables_before =
      session_.catalog().MsgIds.at(2) + session_.catalog().MsgStrs.at(2);
  ShownEntry shown = session_.Show(2);
  EXPECT_EQ(shown.form, 0);
  EXPECT_EQ(shown.forms, 2);
  EXPECT_EQ(shown.msgid, "file");
  EXPECT_EQ(shown.translation, "fichier");
  EXPECT_EQ(session_.ShownForm(), 0);
  // An entry without plural forms reports form -1, and ShownForm() is then empty rather than 0.
  EXPECT_EQ(session_.Show(0).form, -1);
  EXPECT_FALSE(session_.ShownForm());

  // Form 0 is shown with the msgid and form 1 with the msgid_plural, so the source text changes
  // along with the form.
  shown = session_.ShowForm(2, 1);
  EXPECT_EQ(shown.msgid, "files");
  EXPECT_EQ(shown.translation, "fichiers");
  EXPECT_TRUE(session_.HasUnstoredEdit("fichiers!"));
  session_.Store("fichiers!");
  EXPECT_EQ(session_.catalog().Plurals.Form(2, 1), "fichiers!");
  // Storing writes to the form shown and leaves its neighbour as it was.
  EXPECT_EQ(session_.catalog().Plurals.Form(2, 0), "fichier");
  EXPECT_FALSE(session_.HasUnstoredEdit("fichiers!"));

  // A copied source text is the one shown with the form: the msgid_plural.
  session_.Store(session_.ShowForm(2, 1).msgid);
  EXPECT_EQ(session_.catalog().Plurals.Form(2, 1), "files");
  session_.Store(session_.ShowForm(2, 0).msgid);
  EXPECT_EQ(session_.catalog().Plurals.Form(2, 0), "file");
  EXPECT_EQ(session_.catalog().MsgIds.at(2) + session_.catalog().MsgStrs.at(2), tables_before);

  // With two forms the valid numbers are 0 and 1. An entry without plural forms has no valid
  // number, so even form 0 throws for slot 0.
  EXPECT_THROW(session_.ShowForm(2, 2), std::out_of_range);
  EXPECT_THROW(session_.ShowForm(0, 0), std::out_of_range);
  EXPECT_EQ(session_.FormCount(0), 0);
  EXPECT_EQ(session_.FormLabel(0), "");
  EXPECT_EQ(session_.PluralRuleStatus(),
            "Plural-Forms is missing from the header: 2 forms assumed");
}

TEST(SessionCharsetTest, TextTheCharsetCannotHoldIsRefused) {
  TempDir dir;
  const std::string path = dir.File("ar.po");
  // The header names no charset, so the session falls back to the CP1256 it was constructed with.
  WriteBytes(path, "msgid \"\"\nmsgstr \"\"\n\n#: a.c:1\nmsgid \"Yes\"\nmsgstr \"\"\n");
  EditingSession session("CP1256");
  session.Open(path);
  session.Show(0);
  EXPECT_EQ(session.Store(U("中文")).result, StoreResult::kRefused);
  // A refusal leaves the translation empty and the catalog unmodified, so there is nothing to
  // save.
  EXPECT_EQ(session.catalog().MsgStrs.at(0), "");
  EXPECT_FALSE(session.HasUnsavedTranslations());
  EXPECT_EQ(session.Store(U("نعم")).result, StoreResult::kStored);
  // Stored in the session's charset with one byte a letter, three in all, not as UTF-8.
  EXPECT_EQ(session.catalog().MsgStrs.at(0), "\xE4\xDA\xE3");
}

// Check Message compares the texts shown, by characters, whatever the
// catalog's charset: 表 (95 5C in Shift_JIS) holds no backslash, and a text the
// charset cannot store is checked as it stands.
TEST(SessionCheckTest, ChecksTheTextsShownByCharacters) {
  TempDir dir;
  const std::string path = dir.File("ja.po");
  WriteBytes(path,
             "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=Shift_JIS\\n\"\n\n"
             "#: a.c:1\nmsgid \"Show %s\"\nmsgstr \"\x95\x5C\x8E\xA6 %s\"\n");
  EditingSession session("CP1256");
  session.Open(path);
  const ShownEntry shown = session.Show(0);
  ASSERT_EQ(shown.translation, U("表示 %s"));
  // The message is compared whole, including the blank at either end.
  const QString ok = " seems working to me ";
  EXPECT_EQ(session.CheckShown(shown.translation), ok);
  EXPECT_EQ(session.CheckShown(U("عرض %s")), ok);
  // Arabic does not fit Shift_JIS, so the store is refused, yet the check above accepted the same
  // text: checking does not depend on storing.
  EXPECT_EQ(session.Store(U("عرض %s")).result, StoreResult::kRefused);
  // The msgid has one operator and this text none.
  EXPECT_EQ(session.CheckShown(U("عرض")),
            "the number of operators not matches\r\ncheck for %s,%d,... operators");
  // One backslash is typed here and the msgid has none; the byte 5C inside the first character
  // must not be counted as another.
  EXPECT_EQ(session.CheckShown(U("表示 \\%s")),
            "the number of escape characters not matches\r\ncheck for \\n,\\t,... escape "
            "characters");
}

TEST_F(SessionTest, AnEditIsUnstoredUntilStoredAndOnlyWhileAnEntryIsShown) {
  EXPECT_FALSE(session_.HasUnstoredEdit("anything"));
  // Storing with no entry shown is reported through the result and does not throw.
  EXPECT_EQ(session_.Store("anything").result, StoreResult::kNoEntry);
  session_.Show(0);
  EXPECT_FALSE(session_.HasUnstoredEdit("Ouvrir"));
  EXPECT_TRUE(session_.HasUnstoredEdit("Ouvrir!"));
  // Clearing the whole translation is an edit like any other.
  EXPECT_TRUE(session_.HasUnstoredEdit(""));
  session_.Store("Ouvrir!");
  EXPECT_FALSE(session_.HasUnstoredEdit("Ouvrir!"));
  session_.ClearShown();
  // Once nothing is shown there is nothing to compare with, so the answer is no even for text that
  // differs from the "Ouvrir!" stored last.
  EXPECT_FALSE(session_.HasUnstoredEdit("Ouvrir"));
}

TEST_F(SessionTest, UnsavedTranslationsLastUntilASaveOrAnOpen) {
  session_.Show(0);
  EXPECT_EQ(session_.Store("Ouvrir").result, StoreResult::kStored);
  // The flag follows a change of bytes, not the call to Store.
  EXPECT_FALSE(session_.HasUnsavedTranslations()) << "an unchanged store changes nothing";
  session_.Store("Ouvrir!");
  EXPECT_TRUE(session_.HasUnsavedTranslations());
  session_.Save();
  EXPECT_FALSE(session_.HasUnsavedTranslations());

  session_.Store("Ouvrir!!");
  const std::string copy = dir_.File("copy.po");
  session_.SaveAs(copy, false);
  EXPECT_FALSE(session_.HasUnsavedTranslations());
  // After SaveAs the copy is the current file, and a later Save goes there.
  EXPECT_EQ(session_.catalog().PoPath, copy);

  session_.Show(0);
  session_.Store("encore");
  ASSERT_TRUE(session_.HasUnsavedTranslations());
  // Open drops the stored "encore" without asking, so a caller that wants to warn has to look at
  // HasUnsavedTranslations() first.
  session_.Open(path_);
  EXPECT_FALSE(session_.HasUnsavedTranslations());
}

TEST(SessionSaveTest, SaveRefusesBeforeWritingAnything) {
  TempDir dir;
  EditingSession session;
  EXPECT_THROW(session.CheckSave(), FileError) << "no catalog read yet";
  EXPECT_THROW(session.Save(), FileError);
  // The refused Save must not leave a new or temporary file behind.
  EXPECT_TRUE(fs::is_empty(dir.path()));

  const std::string path = dir.File("fr.po");
  WriteBytes(path, kCatalog);
  session.Open(path);
  session.Show(0);
  session.Store("Ouvrir!");
  // Takes away all write permission, the owner's included.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_THROW(session.CheckSave(), FileError) << "read-only by its bits, whoever runs this";
  EXPECT_THROW(session.Save(), FileError);
  EXPECT_EQ(ReadBytes(path), kCatalog);
  // Write permission is given back so that the next refusal can only come from the file being
  // gone.
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  fs::remove(path);
  EXPECT_THROW(session.Save(), FileError);
  // Save does not recreate a file that was deleted; SaveAs is the way to write a new one.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(session.HasUnsavedTranslations());
}

// The second argument of SaveAs tells whether an existing file is expected to be replaced. If it
// is true and the target is read-only or no longer there, the call throws and changes neither the
// disk nor the current path.
TEST_F(SessionTest, SaveAsOntoAFileThatBecameReadOnlyOrVanishedCannotOverwrite) {
  session_.Show(0);
  session_.Store("Ouvrir!");
  const std::string target = dir_.File("target.po");
  WriteBytes(target, kOther);
  ASSERT_TRUE(session_.WouldReplace(target));
  ASSERT_FALSE(session_.WouldReplace(dir_.File("new.po")));
  ::chmod(target.c_str(), 0444);
  EXPECT_THROW(session_.SaveAs(target, true), CannotOverwrite);
  EXPECT_EQ(ReadBytes(target), kOther);
  EXPECT_NE(session_.catalog().PoPath, target) << "the old file stays current";

  const std::string gone = dir_.File("gone.po");
  // Replacing was announced, but there is no such file, so none is created under that name.
  EXPECT_THROW(session_.SaveAs(gone, true), CannotOverwrite);
  EXPECT_FALSE(fs::exists(gone));
  // After two failed attempts the edit is still pending, and the SaveAs below can write it.
  EXPECT_TRUE(session_.HasUnsavedTranslations());

  session_.SaveAs(dir_.File("new.po"), false);
  EXPECT_EQ(ReadBytes(dir_.File("new.po")), PotMod::ComposePo(session_.catalog()));
}

TEST_F(SessionTest, AChangeByAnotherProgramIsNoticedAndOurOwnSaveIsNot) {
  EXPECT_FALSE(session_.ChangedOnDisk());
  session_.Show(0);
  // The catalog in memory now differs from the file, which must not count as a change on disk: the
  // comparison is with the file as it was read.
  session_.Store("Ouvrir!");

  struct Case {
    const char* what;
    std::string content;  // written by someone else
    bool changed;
  };
  // The first row shows that a newer time alone is not a change, and the last that an equal size
  // does not hide one.
  const Case cases[] = {
      {"the same bytes written again", kCatalog, false},
      {"an entry added", kCatalog + "\n#: d.c:4\nmsgid \"new\"\nmsgstr \"\"\n", true},
      {"one byte changed, same size",
       std::string(kCatalog).replace(kCatalog.find("Ouvrir"), 1, "0"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path_, c.content);
    // A different modification time, as a later write gives.
    const auto later = fs::last_write_time(path_) + std::chrono::seconds(5);
    fs::last_write_time(path_, later);
    EXPECT_EQ(session_.ChangedOnDisk(), c.changed);
    // Puts the original bytes back, so that the Save after the loop finds no foreign change.
    WriteBytes(path_, kCatalog);
  }

  session_.Save();
  EXPECT_FALSE(session_.ChangedOnDisk()) << "what we wrote ourselves";
  fs::remove(path_);
  // A file that has disappeared counts as changed.
  EXPECT_TRUE(session_.ChangedOnDisk());
}

// File > Save asks before it overwrites another program's change, writes
// nothing unless told to, and hands on the very bytes it wrote; the stamp it
// takes of them notices a later change of the same size.
TEST_F(SessionTest, SaveAsksBeforeOverwritingAChangeOnDiskAndHandsOnWhatItWrote) {
  session_.Show(0);
  session_.Store("Ouvrir!");
  int asked = 0;
  std::string written;
  // The callback is asked only when the file changed on disk, and its answer decides whether to
  // overwrite. Returning false here would make Save fail, so the success also shows that it was
  // not called.
  ASSERT_TRUE(session_.Save(
      [&] {
        ++asked;
        return false;
      },
      &written));
  EXPECT_EQ(asked, 0) << "nothing changed on disk";
  EXPECT_EQ(written, ReadBytes(path_));
  EXPECT_EQ(written, PotMod::ComposePo(session_.catalog()));
  EXPECT_NE(written.find("msgstr \"Ouvrir!\""), std::string::npos);

  // Replaces the first letter of the translation with a zero, which keeps the length.
  const std::string theirs = std::string(written).replace(written.find("Ouvrir!"), 1, "0");
  // Unlike in the test above, the modification time is not pushed forward, so the change has to be
  // noticed even when it follows the save at once.
  WriteBytes(path_, theirs);
  EXPECT_TRUE(session_.ChangedOnDisk()) << "a change of the same size";
  session_.Show(0);
  session_.Store("Ouvrir!!");
  EXPECT_FALSE(session_.Save(
      [&] {
        ++asked;
        return false;
      },
      &written));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadBytes(path_), theirs) << "No writes nothing";
  // Declining leaves the edit pending, and the same Save can be tried again.
  EXPECT_TRUE(session_.HasUnsavedTranslations());
  ASSERT_TRUE(session_.Save(
      [&] {
        ++asked;
        return true;
      },
      &written));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ReadBytes(path_), written);
  EXPECT_NE(written.find("msgstr \"Ouvrir!!\""), std::string::npos);
  EXPECT_FALSE(session_.HasUnsavedTranslations());
  // The stamp now describes the bytes just written, so the other program's version is no longer
  // held against the file.
  EXPECT_FALSE(session_.ChangedOnDisk());

  const std::string copy = dir_.File("copy.po");
  // SaveAs has no callback but hands on its bytes in the same way, and the stamp then belongs to
  // the copy.
  session_.SaveAs(copy, false, &written);
  EXPECT_EQ(ReadBytes(copy), written);
  EXPECT_FALSE(session_.ChangedOnDisk());
}

TEST(SessionSaveTest, ACatalogNeverOpenedHasNothingChangedOnDisk) {
  // A session without a catalog has no file to compare with, and the question is answered with no
  // instead of an exception.
  EXPECT_FALSE(EditingSession().ChangedOnDisk());
}

}  // namespace
