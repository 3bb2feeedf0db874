/*
 * Runs Open, Save, Save As and Quit in the real window and checks each outcome from three sides:
 * the messages shown, the state of the form and its catalog, and the bytes and names left on disk.
 * A typical test starts the window, opens a small catalog with one stored edit, queues the replies
 * for the coming dialogs, and then triggers the command. Replies must be queued before the command
 * that asks for them, in the order of the questions. The message list grows through a whole test,
 * so tests with several rounds note its size first and compare what was added after it.
 */
#include <QLabel>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "2_po_format/po_errors.h"
#include "3_catalog/pot_mod.h"
#include "5_ui/failure_report.h"
#include "tests/po_fixtures.h"
#include "tests/test_support.h"
#include "tests/ui/messages.h"
#include "tests/ui/ui_harness.h"

namespace {

namespace fs = std::filesystem;

// Three entries in slots 0 to 2: the first already translated, the second with an empty msgstr,
// the third translated. The row counts, the "Messages= 3" label and the slot numbers used below
// depend on this layout.
const std::string kThree = kUtf8Header + kOpenEntry +
                           "\n"
                           "#: src/save.c:20\n"
                           "msgid \"Save\"\n"
                           "msgstr \"\"\n"
                           "\n"
                           "#: src/quit.c:30\n"
                           "msgid \"Quit\"\n"
                           "msgstr \"Quitter\"\n";

using Messages = std::vector<QString>;

// Settings are written in SetUp, but Start is left to each test, so that a test can prepare files
// before the window exists and can start it a second time.
class FileTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WriteSettings();
  }

  // Writes kThree to `name` and opens it; the first entry then holds an edit
  // stored with Save Message, so that a save has something to write.
  std::string OpenEdited(const std::string& name = "three.po") {
    const std::string path = dir().File(name);
    WriteBytes(path, kThree);
    OpenFile(path);
    TypeTranslation("Ouvrir un fichier");
    // Typing changes the text box alone; this click stores the text in slot 0 of MsgStrs, and
    // stored text is what a save writes. Without it the catalog would still hold the old
    // translation.
    Click("Command2");
    return path;
  }

  // What saving kThree with that edit must write, composed by the core from
  // a catalog of its own.
  std::string EditedBytes() {
    // Declared before the catalog so that the folder it was loaded from outlives it. Loading
    // separately keeps the expected bytes independent of whatever state the form's own catalog has
    // reached.
    TempDir scratch;
    auto catalog = LoadText(scratch, kThree);
    catalog->MsgStrs.at(0) = "Ouvrir un fichier";
    return PotMod::ComposePo(*catalog);
  }

  // The names in `folder`, to see that nothing was left behind.
  static std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    // With an error code the iterator does not throw on a folder that is missing or is really a
    // file; it equals the end iterator, and the result is an empty set. The save failure test
    // relies on this after it has removed the folder.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
      names.insert(entry.path().filename().string());
    return names;
  }

  QString Label(const char* name) { return Find<QLabel>(name)->text(); }
};

TEST_F(FileTest, OpenListsTheEntriesAndShowsTheFirst) {
  Start();
  const std::string path = dir().File("three.po");
  WriteBytes(path, kThree);
  OpenFile(path);

  EXPECT_TRUE(messages().empty());
  // Stops the test on a wrong count, since the loop below asks for rows 0 to 2.
  ASSERT_EQ(RowCount(), 3);
  const char* modules[] = {"#: src/open.c:10", "#: src/save.c:20", "#: src/quit.c:30"};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(RowText(row), modules[row]);
    // Beside its text, a row carries a number under Qt::UserRole; in this list it equals the row.
    EXPECT_EQ(RowData(row, Qt::UserRole), QVariant(row));
  }
  EXPECT_EQ(CurrentRow(), 0);
  EXPECT_EQ(Text1(), "Open");
  EXPECT_EQ(Text2(), "Ouvrir");
  EXPECT_EQ(Label("Label5"), "#. menu item");
  EXPECT_EQ(Label("Label4"), "Messages= 3");
  EXPECT_EQ(form().catalog().PoPath, path);
  EXPECT_TRUE(Find<QPlainTextEdit>("Text2")->isEnabled());
  EXPECT_TRUE(Find<QPlainTextEdit>("Text1")->isReadOnly());
  for (const char* name : {"BFirst", "BPrev", "BNext", "BLast"})
    EXPECT_TRUE(Find<QPushButton>(name)->isEnabled()) << name;
}

TEST_F(FileTest, CancellingEitherDialogChangesNothing) {
  Start();
  const std::string path = OpenEdited();
  // Leaves two kinds of pending work at once: "Ouvrir un fichier" is stored but not saved, and
  // this text is not even stored. That is why Open asks two questions in the loop below.
  TypeTranslation("still typing");
  const auto before = Names(dir().path());
  struct Case {
    const char* command;
    const char* choice;
  };
  // A choice made of spaces counts as cancelled just like an empty one, so both commands are tried
  // with both.
  for (const Case& c : {Case{"mnu_Open", ""}, Case{"mnu_Open", "   "}, Case{"mnu_saveas", ""},
                        Case{"mnu_saveas", "   "}}) {
    SCOPED_TRACE(std::string(c.command) + " '" + c.choice + "'");
    // Open asks about the work first; going on and then cancelling the
    // chooser still changes nothing.
    const bool opening = std::string(c.command) == "mnu_Open";
    const std::size_t before_messages = messages().size();
    // One No for kUnstored and one for kUnsaved. Save As asks neither question, so queueing
    // answers for it would leave them unused.
    if (opening) {
      Answer(MsgAnswer::kNo);
      Answer(MsgAnswer::kNo);
    }
    Choose(c.choice);
    Trigger(c.command);
    // Compares just the messages of this round: two questions for Open, none for Save As, and no
    // failure message for a cancelled chooser.
    EXPECT_EQ(Messages(messages().begin() + before_messages, messages().end()),
              (opening ? Messages{kUnstored, kUnsaved} : Messages{}));
    EXPECT_EQ(form().catalog().PoPath, path);
    EXPECT_EQ(RowCount(), 3);
    EXPECT_EQ(CurrentRow(), 0);
    EXPECT_EQ(Text2(), "still typing");
    // Answering No to the first question must not store the typed text either: the box and slot 0
    // still differ as they did before the command.
    EXPECT_EQ(form().catalog().MsgStrs.at(0), "Ouvrir un fichier");
  }
  EXPECT_EQ(Names(dir().path()), before);
  EXPECT_EQ(ReadBytes(path), kThree);
}

TEST_F(FileTest, OpeningAMissingFileKeepsTheCatalogButSaveThenFails) {
  Start();
  const std::string path = OpenEdited();
  const std::string missing = dir().File("missing.po");
  Answer(MsgAnswer::kNo);
  OpenFile(missing);
  EXPECT_EQ(messages(), (Messages{kUnsaved, "File not found"}));
  EXPECT_EQ(RowCount(), 3);
  EXPECT_EQ(Text1(), "Open");
  EXPECT_EQ(Label("Label4"), "Messages= 3");
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "Ouvrir un fichier");
  EXPECT_EQ(form().catalog().PoPath, missing) << "Save now aims at the missing file";

  // The entries on screen are still those of the first file, but the path now names the missing
  // one. Save must neither create that file nor fall back to the old path, so both are checked.
  Trigger("mnu_save");
  EXPECT_EQ(messages(), (Messages{kUnsaved, "File not found", kSaveFailed}));
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(ReadBytes(path), kThree);
}

TEST_F(FileTest, AFileThatCannotBeReadLeavesThePreviousCatalogInForce) {
  Start();
  const std::string path = OpenEdited();
  struct Case {
    const char* what;
    std::string text;
  };
  // The first text has a header and an obsolete entry marked #~, which does not count as an entry
  // to translate; the second has no bytes at all. Both are refused with the same message.
  const Case cases[] = {
      {"no entry besides the header", "msgid \"\"\nmsgstr \"\"\n\n#~ msgid \"Other\"\n"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bad = dir().File("bad.po");
    WriteBytes(bad, c.text);
    // Only the first attempt finds translations not yet saved.
    const bool unsaved = c.what == cases[0].what;
    // The save at the end of the first round clears the unsaved state, so the second round gets no
    // question. The comparison above is between pointers, which works because c refers to the
    // array element itself.
    if (unsaved) Answer(MsgAnswer::kNo);
    const std::size_t before = messages().size();
    OpenFile(bad);
    EXPECT_EQ(Messages(messages().begin() + before, messages().end()),
              (unsaved ? Messages{kUnsaved, "file format error"} : Messages{"file format error"}));
    EXPECT_EQ(form().catalog().PoPath, path);
    EXPECT_EQ(RowCount(), 3);
    EXPECT_EQ(Text1(), "Open");
    EXPECT_EQ(Label("Label4"), "Messages= 3");

    // The previous catalog goes to its own file, and the bad one is untouched.
    Trigger("mnu_save");
    EXPECT_EQ(messages().back(), kSaved);
    // Holds in the second round too, where nothing has been edited since the last save: the same
    // stored translations give the same bytes.
    EXPECT_EQ(ReadBytes(path), EditedBytes());
    EXPECT_EQ(ReadBytes(bad), c.text);
  }
}

TEST_F(FileTest, OpenCatalogOpensAsTheMenuDoesAndSaysWhetherItDid) {
  Start();
  const std::string path = dir().File("three.po");
  WriteBytes(path, kThree);
  const std::string bad = dir().File("bad.po");
  WriteBytes(bad, "msgid \"\"\nmsgstr \"Autre\"\n");
  struct Case {
    std::string path;
    bool opened;
    Messages shown;
  };
  // The good file must come first, because the checks after the two failures expect its entries to
  // be still in force. Nothing is edited in between, so no answers are queued.
  const Case cases[] = {
      {path, true, {}},
      {dir().File("missing.po"), false, {"File not found"}},
      {bad, false, {"file format error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::size_t before = messages().size();
    EXPECT_EQ(form().OpenCatalog(QString::fromStdString(c.path)), c.opened);
    EXPECT_EQ(Messages(messages().begin() + before, messages().end()), c.shown);
    // The catalog opened first stays in force through the failures.
    EXPECT_EQ(RowCount(), 3);
    EXPECT_EQ(CurrentRow(), 0);
    EXPECT_EQ(Text1(), "Open");
    EXPECT_EQ(Label("Label4"), "Messages= 3");
  }
}

TEST_F(FileTest, ALargeCatalogIsListedWhole) {
  Start();
  OpenEdited();
  for (int entries : {2001, 2002, 5000}) {
    SCOPED_TRACE(entries);
    const std::string big = dir().File("big.po");
    WriteBytes(big, ManyEntries(entries));
    // The edit from OpenEdited is pending in the first round alone. The generated catalogs are not
    // edited, so opening the next one asks nothing.
    const bool unsaved = entries == 2001;
    if (unsaved) Answer(MsgAnswer::kNo);
    const std::size_t before = messages().size();
    OpenFile(big);
    ASSERT_EQ(messages().size(), before + (unsaved ? 1 : 0));
    EXPECT_EQ(RowCount(), entries);
    EXPECT_EQ(CurrentRow(), 0);
    // The last row shows that the list was not cut short: with 5000 entries, row 4999 carries 4999
    // and its translation is "old 4999".
    EXPECT_EQ(RowData(entries - 1, Qt::UserRole), QVariant(entries - 1));
    EXPECT_EQ(Text1(), "id 0");
    EXPECT_EQ(Label("Label4"), QString("Messages= %1").arg(entries));
    EXPECT_EQ(form().catalog().PoPath, big);
    EXPECT_EQ(form().catalog().MsgStrs.at(static_cast<std::size_t>(entries - 1)),
              "old " + std::to_string(entries - 1));
  }
}

TEST_F(FileTest, SaveWritesTheStoredTranslationsToTheCurrentFile) {
  Start();
  const std::string path = OpenEdited();
  Trigger("mnu_save");
  EXPECT_EQ(messages(), Messages{kSaved});
  EXPECT_EQ(ReadBytes(path), EditedBytes());

  // EditedBytes uses the same composer as the window, so equal bytes alone would not show that the
  // file can be read back. Loading it into a new catalog checks the three translations themselves.
  Catalog reloaded;
  PotMod::LoadPo(path, reloaded);
  EXPECT_EQ(reloaded.MsgStrs.at(0), "Ouvrir un fichier");
  EXPECT_EQ(reloaded.MsgStrs.at(1), "");
  EXPECT_EQ(reloaded.MsgStrs.at(2), "Quitter");

  // Saving again composes from the file as opened, not as last saved.
  Trigger("mnu_save");
  EXPECT_EQ(ReadBytes(path), EditedBytes());
}

TEST_F(FileTest, SaveAsToANewFileMakesItTheCurrentOne) {
  Start();
  const std::string path = OpenEdited();
  const std::string copy = dir().File("copy.po");
  Choose(copy);
  Trigger("mnu_saveas");
  EXPECT_EQ(messages(), Messages{kSaved});
  EXPECT_EQ(ReadBytes(copy), EditedBytes());
  EXPECT_EQ(ReadBytes(path), kThree);
  EXPECT_EQ(form().catalog().PoPath, copy);

  // Moves to slot 1 and stores a second edit, to show that a plain Save after Save As goes to the
  // copy and leaves the first file as it was.
  Click("BNext");
  TypeTranslation("Enregistrer");
  Click("Command2");
  Trigger("mnu_save");
  Catalog reloaded;
  PotMod::LoadPo(copy, reloaded);
  EXPECT_EQ(reloaded.MsgStrs.at(1), "Enregistrer");
  EXPECT_EQ(ReadBytes(path), kThree);
}

TEST_F(FileTest, SaveAsOntoAnExistingFileAsksFirst) {
  Start();
  const std::string path = OpenEdited();
  const std::string existing = dir().File("existing.po");
  WriteBytes(existing, kOther);

  // No: nothing written, and Save still goes to the file opened.
  Answer(MsgAnswer::kNo);
  Choose(existing);
  Trigger("mnu_saveas");
  EXPECT_EQ(messages(), Messages{kOverwrite});
  EXPECT_EQ(ReadBytes(existing), kOther);
  EXPECT_EQ(form().catalog().PoPath, path);
  Trigger("mnu_save");
  EXPECT_EQ(ReadBytes(path), EditedBytes());
  EXPECT_EQ(ReadBytes(existing), kOther);

  // Yes: replaced, and current from now on.
  WriteBytes(path, kThree);
  Answer(MsgAnswer::kYes);
  Choose(existing);
  Trigger("mnu_saveas");
  // The list covers the whole test: the question answered No, the plain Save in between, then the
  // question answered Yes and its save.
  EXPECT_EQ(messages(), (Messages{kOverwrite, kSaved, kOverwrite, kSaved}));
  EXPECT_EQ(ReadBytes(existing), EditedBytes());
  EXPECT_EQ(form().catalog().PoPath, existing);
  // The plain Save had changed this file, so it was put back to kThree before the second Save As;
  // finding it unchanged shows that the replacement went to the other file alone.
  EXPECT_EQ(ReadBytes(path), kThree);
}

TEST_F(FileTest, SaveAsOntoAReadOnlyFileAnsweredYesLeavesItAlone) {
  Start();
  const std::string path = OpenEdited();
  const std::string locked = dir().File("locked.po");
  WriteBytes(locked, kOther);
  fs::permissions(locked, fs::perms(0444));
  // Taken once the locked file exists, so that a temporary file left by the refused save would
  // show up as an extra name.
  const auto before = Names(dir().path());

  Answer(MsgAnswer::kYes);
  Choose(locked);
  Trigger("mnu_saveas");
  // Yes to the question does not lift the file's read-only mode: a second message reports the
  // refusal, and the bytes and the mode 0444 stay.
  EXPECT_EQ(messages(), (Messages{kOverwrite, kCannotOverwrite}));
  EXPECT_EQ(ReadBytes(locked), kOther);
  EXPECT_EQ(PermissionBits(locked), 0444u);
  EXPECT_EQ(Names(dir().path()), before);
  // The failed Save As leaves the current file as it was, so that the next
  // Save writes the catalog where it came from.
  EXPECT_EQ(form().catalog().PoPath, path);

  Trigger("mnu_save");
  EXPECT_EQ(messages().back(), kSaved);
  EXPECT_EQ(ReadBytes(locked), kOther);
  EXPECT_EQ(ReadBytes(path), EditedBytes());
}

TEST_F(FileTest, SaveFailsWhenTheCurrentFileCannotBeReplaced) {
  Start();
  struct Case {
    const char* what;
    // Applied after the file is open and edited but before Save, so the damage happens behind the
    // window's back.
    std::function<void(const fs::path& folder, const std::string& file)> spoil;
  };
  const Case cases[] = {
      {"read-only",
       [](const fs::path&, const std::string& file) { fs::permissions(file, fs::perms(0444)); }},
      {"removed", [](const fs::path&, const std::string& file) { fs::remove(file); }},
      {"replaced by a folder",
       [](const fs::path&, const std::string& file) {
         fs::remove(file);
         fs::create_directory(file);
       }},
      {"folder removed",
       [](const fs::path& folder, const std::string&) { fs::remove_all(folder); }},
      {"folder replaced by a file",
       [](const fs::path& folder, const std::string&) {
         fs::remove_all(folder);
         WriteBytes(folder.string(), "not a folder");
       }},
      {"folder replaced by an empty one",
       [](const fs::path& folder, const std::string&) {
         // The folder is usable again here, so Save has to fail because the file itself is gone;
         // it must not create it anew.
         fs::remove_all(folder);
         fs::create_directory(folder);
       }},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder per round, round0, round1 and so on, keeps the damage of one case away from the
    // next.
    const fs::path folder = dir().path() / ("round" + std::to_string(round++));
    fs::create_directory(folder);
    const std::string path = (folder / "three.po").string();
    WriteBytes(path, kThree);
    // The last round's edit could not be saved: Open asks, and goes on.
    if (form().session().HasUnsavedTranslations()) Answer(MsgAnswer::kNo);
    OpenFile(path);
    TypeTranslation("Ouvrir un fichier");
    Click("Command2");
    c.spoil(folder, path);
    // Both listings are taken after the damage, so any difference found later was made by the save
    // itself.
    const auto top = Names(dir().path());
    const auto inside = Names(folder);
    std::string old_bytes;
    // Filled when a regular file is still there, as in the read-only case. In the other cases it
    // stays empty, and the byte comparison at the end is skipped.
    if (fs::is_regular_file(path)) old_bytes = ReadBytes(path);
    const std::size_t before = messages().size();

    Trigger("mnu_save");
    ASSERT_EQ(messages().size(), before + 1);
    EXPECT_EQ(messages().back(), kSaveFailed);
    EXPECT_EQ(Names(dir().path()), top);
    EXPECT_EQ(Names(folder), inside) << "nothing half written is left behind";
    if (fs::is_directory(path)) {
      EXPECT_TRUE(fs::is_empty(path)) << "nothing written into a folder of the file's name";
    }
    if (!old_bytes.empty()) {
      EXPECT_EQ(ReadBytes(path), old_bytes);
    }
  }
}

TEST_F(FileTest, SaveAsIntoAFolderThatIsGoneFailsAndLeavesNothing) {
  Start();
  const std::string path = OpenEdited();
  const fs::path gone = dir().path() / "gone";
  fs::create_directory(gone);
  fs::remove(gone);
  // The folder is already gone at this point, so a Save As that created it again would add "gone"
  // to the second listing.
  const auto before = Names(dir().path());
  Choose((gone / "copy.po").string());
  Trigger("mnu_saveas");
  EXPECT_EQ(messages(), Messages{kSaveAsFailed});
  EXPECT_EQ(Names(dir().path()), before);
  EXPECT_EQ(ReadBytes(path), kThree);
}

TEST_F(FileTest, SavingBeforeAnyOpenFailsAndTouchesNoFile) {
  Start();
  const std::string existing = dir().File("existing.po");
  WriteBytes(existing, kOther);
  const auto before = Names(dir().path());

  Trigger("mnu_save");
  EXPECT_EQ(messages(), Messages{kSaveFailed});

  Choose(dir().File("new.po"));
  Trigger("mnu_saveas");
  EXPECT_EQ(messages(), (Messages{kSaveFailed, kSaveAsFailed}));

  // The overwrite question comes before the check for an open catalog, so even a Yes ends in the
  // Save As failure and the existing file keeps its bytes.
  Answer(MsgAnswer::kYes);
  Choose(existing);
  Trigger("mnu_saveas");
  EXPECT_EQ(messages(), (Messages{kSaveFailed, kSaveAsFailed, kOverwrite, kSaveAsFailed}));

  EXPECT_EQ(Names(dir().path()), before);
  EXPECT_EQ(ReadBytes(existing), kOther);
}

TEST_F(FileTest, NamesWithSpacesAndNonLatinLettersAreOpenedAndSaved) {
  Start();
  struct Case {
    const char* folder;
    const char* name;
    const char* copy;
  };
  const Case cases[] = {
      {"my files", "\xd9\x85\xd9\x84\xd9\x81 1.po", "\xd9\x86\xd8\xb3\xd8\xae\xd8\xa9.po"},
      {"", "\xd9\x85\xd9\x84\xd9\x81\xd8\xa7\xd8\xaa \xc3\xa9.po",
       "\xd9\x86\xd8\xb3\xd8\xae\xd8\xa9 copy.po"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty folder name leaves the path at the test folder itself, and creating a folder that
    // exists already does nothing, so both cases share the same steps.
    const fs::path folder = dir().path() / c.folder;
    fs::create_directories(folder);
    const std::string path = (folder / c.name).string();
    const std::string copy = (folder / c.copy).string();
    WriteBytes(path, kThree);
    OpenFile(path);
    ASSERT_EQ(RowCount(), 3);
    const std::size_t before = messages().size();

    // Unedited, the copy holds the very bytes read; edited, Save then writes
    // the copy, which is now the current file.
    Choose(copy);
    Trigger("mnu_saveas");
    EXPECT_EQ(ReadBytes(copy), kThree);
    TypeTranslation("Ouvrir un fichier");
    Click("Command2");
    Trigger("mnu_save");
    EXPECT_EQ(Messages(messages().begin() + before, messages().end()), (Messages{kSaved, kSaved}));
    EXPECT_EQ(ReadBytes(copy), EditedBytes());
    EXPECT_EQ(ReadBytes(path), kThree);
    EXPECT_EQ(form().catalog().PoPath, copy);
  }
}

TEST_F(FileTest, SaveAsksBeforeOverwritingAFileChangedOnDisk) {
  const std::string theirs = kThree + "\n#: src/new.c:40\nmsgid \"New\"\nmsgstr \"\"\n";
  Start();
  const std::string path = OpenEdited();
  // Changes the file behind the window's back: the three entries stay and a fourth is added.
  WriteBytes(path, theirs);

  Answer(MsgAnswer::kNo);
  Trigger("mnu_save");
  EXPECT_EQ(messages(), Messages{kChanged});
  EXPECT_EQ(ReadBytes(path), theirs) << "No writes nothing";

  // The file still differs after the No, so the question comes again. Yes replaces the file rather
  // than merging it: the fourth entry is lost and the result is exactly the three entries with the
  // edit.
  Answer(MsgAnswer::kYes);
  Trigger("mnu_save");
  EXPECT_EQ(messages(), (Messages{kChanged, kChanged, kSaved}));
  EXPECT_EQ(ReadBytes(path), EditedBytes());

  // What the editor wrote itself is no change.
  Trigger("mnu_save");
  EXPECT_EQ(messages().back(), kSaved);
  EXPECT_EQ(messages().size(), 4u);
}

TEST_F(FileTest, AnUnexpectedFailureIsShownAsItsCommandsFailureAndWrittenToStandardError) {
  Start();
  struct Case {
    const char* what;
    std::function<void()> fail;
    // True when the exception's own text is expected on standard error; for a file failure,
    // standard error must stay empty.
    bool internal;
  };
  const Case cases[] = {
      {"a file failure", [] { throw FileError("x.po", "no such file"); }, false},
      {"a programming error", [] { throw std::logic_error("slot -3"); }, true},
      {"a slot out of range", [] { throw std::out_of_range("slot -3"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    // Throwing and catching by reference hands ShowFailure the object with its real type. Catching
    // std::exception by value would slice it, and the three cases could no longer be told apart by
    // type.
    try {
      c.fail();
    } catch (const std::exception& failure) {
      ShowFailure(&form(), "failed to save file", failure);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages().back(), kSaveFailed);
    EXPECT_EQ(err.find("slot -3") != std::string::npos, c.internal) << err;
    EXPECT_EQ(err.empty(), !c.internal) << err;
  }
}

TEST_F(FileTest, QuitAnsweredNoTwiceDiscardsTheWorkAndQuitWithNoneAsksNothing) {
  Start();
  const std::string path = OpenEdited();
  TypeTranslation("still typing");
  ASSERT_TRUE(form().isVisible());
  Answer(MsgAnswer::kNo);
  Answer(MsgAnswer::kNo);
  Trigger("mnu_Quit");
  // Handles events still pending after the command, before the window's visibility is checked.
  QApplication::processEvents();
  EXPECT_FALSE(form().isVisible());
  EXPECT_EQ(messages(), (Messages{kUnstored, kUnsaved}));
  EXPECT_EQ(ReadBytes(path), kThree);

  // Starts the window afresh in the same test. The message list carries on from before, so an
  // unchanged size of 2 means that this Quit asked nothing.
  Start();
  OpenFile(path);
  Trigger("mnu_Quit");
  QApplication::processEvents();
  EXPECT_FALSE(form().isVisible());
  EXPECT_EQ(messages().size(), 2u) << "nothing to ask about";
}

}  // namespace
