/*
 * Checks that work is not lost without a question when the user leaves an entry or discards the
 * catalog. Two states are kept apart: an edit typed in the box but not stored, and a translation
 * stored in the catalog but not saved to the file. The fixture opens a file of three entries; one
 * parameterized suite then runs the commands that discard the catalog, another the moves between
 * entries. Answers are queued before the command runs, because the questions come up inside it.
 * The last test follows the window's modified flag and title through a chain of stores and saves.
 */
#include <QCloseEvent>
#include <QKeyEvent>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "3_catalog/pot_mod.h"
#include "tests/test_support.h"
#include "tests/ui/messages.h"
#include "tests/ui/ui_harness.h"

namespace {

namespace fs = std::filesystem;

// Tests compare the file with this text byte for byte to show that nothing was written. The
// charset matters too: CP1256 has no Chinese characters, which the test of a refused store relies
// on.
const std::string kThree =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=CP1256\\n\"\n"
    "\n"
    "#: a.c:1\n"
    "msgid \"One\"\n"
    "msgstr \"Un\"\n"
    "\n"
    "#: b.c:2\n"
    "msgid \"Two\"\n"
    "msgstr \"Deux\"\n"
    "\n"
    "#: c.c:3\n"
    "msgid \"Three\"\n"
    "msgstr \"Trois\"\n";

using Messages = std::vector<QString>;
constexpr MsgAnswer kYes = MsgAnswer::kYes;
constexpr MsgAnswer kNo = MsgAnswer::kNo;
constexpr MsgAnswer kCancel = MsgAnswer::kCancel;

class UnsavedWorkTest : public UiTest {
 protected:
  // The settings file must exist before Start. Both catalogs have the same contents, so only the
  // path tells which one is open. Each test begins with entry 0 of three.po in the box.
  void SetUp() override {
    UiTest::SetUp();
    WriteSettings();
    Start();
    path_ = dir().File("three.po");
    WriteBytes(path_, kThree);
    other_ = dir().File("other.po");
    WriteBytes(other_, kThree);
    OpenFile(path_);
  }

  // Entry 0's translation stored, so that there is something to save.
  void StoreEdit() {
    TypeTranslation("Un!");
    Click("Command2");
  }
  // The bytes a save should produce after StoreEdit, made without the window: the same source is
  // loaded from a scratch folder, entry 0 is changed, and the catalog is composed again.
  std::string Saved() {
    TempDir scratch;
    WriteBytes(scratch.File("t.po"), kThree);
    Catalog catalog;
    PotMod::LoadPo(scratch.File("t.po"), catalog);
    catalog.MsgStrs.at(0) = "Un!";
    return PotMod::ComposePo(catalog);
  }
  // Copies the messages from index `since` on, which must not exceed the number shown so far.
  Messages Shown(std::size_t since) const {
    return Messages(messages().begin() + static_cast<long>(since), messages().end());
  }

  std::string path_;
  std::string other_;
};

// The commands that discard the catalog in force.
enum class Discarding { kQuit, kClose, kOpen, kOpenCatalog };

std::string DiscardingName(Discarding command) {
  // Indexed by the enumerator's value, so the order must match the enum. The names also end up in
  // the test names, where only letters, digits and underscores may stand.
  const char* names[] = {"Quit", "Close", "Open", "OpenCatalog"};
  return names[static_cast<int>(command)];
}

void PrintTo(Discarding command, std::ostream* os) { *os << DiscardingName(command); }

class DiscardingTest : public UnsavedWorkTest, public ::testing::WithParamInterface<Discarding> {
 protected:
  void Run() {
    switch (GetParam()) {
      case Discarding::kQuit:
        return Trigger("mnu_Quit");
      case Discarding::kClose:
        // The cast drops close()'s result, so that it can be returned from a void function.
        return void(form().close());
      case Discarding::kOpen:
        // Open may stop at its question, before the chooser.
        Choose(other_);
        return Trigger("mnu_Open");
      case Discarding::kOpenCatalog:
        return void(form().OpenCatalog(QString::fromStdString(other_)));
    }
  }
  // Whether the command went on: the window closed, or the other file opened.
  bool WentOn() {
    const bool closing = GetParam() == Discarding::kQuit || GetParam() == Discarding::kClose;
    // A refused close leaves the window visible, and a refused open leaves PoPath at the first
    // file.
    return closing ? !form().isVisible() : form().catalog().PoPath == other_;
  }
};

TEST_P(DiscardingTest, WithNothingUnsavedNothingIsAsked) {
  Run();
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(WentOn());
}

TEST_P(DiscardingTest, EachAnswerToTheUnsavedQuestionDoesWhatItSays) {
  struct Case {
    const char* what;
    MsgAnswer answer;
    bool read_only;  // the save that Yes runs fails
    Messages shown;
    bool went_on;
    std::string on_disk;
  };
  // Only the question uses up the queued answer. With Yes, the saved or failed message that
  // follows finds the queue empty and gets the default, OK.
  const Case cases[] = {
      {"Yes saves and goes on", kYes, false, {kUnsaved, kSaved}, true, "saved"},
      {"Yes with a failing save stops", kYes, true, {kUnsaved, kSaveFailed}, false, "old"},
      {"No goes on without saving", kNo, false, {kUnsaved}, true, "old"},
      {"Cancel stops", kCancel, false, {kUnsaved}, false, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Some cases close the window or replace the catalog, so each starts from a new folder and
    // window. This applies to the first pass too, which discards what the framework had just set
    // up.
    UiTest::TearDown();
    SetUp();
    StoreEdit();
    ASSERT_TRUE(form().isWindowModified());
    // Write permission goes only after the file has been opened and the edit stored, so that the
    // save is the step that fails.
    if (c.read_only) fs::permissions(path_, fs::perms::owner_read);
    Answer(c.answer);
    const std::size_t before = messages().size();
    Run();
    EXPECT_EQ(Shown(before), c.shown);
    EXPECT_EQ(WentOn(), c.went_on);
    // A save that fails must leave the old contents whole, not a partly written file.
    EXPECT_EQ(ReadBytes(path_), c.on_disk == "saved" ? Saved() : kThree);
    if (!c.went_on) {
      // Nothing was discarded: the work is still there to save.
      EXPECT_TRUE(form().isVisible());
      EXPECT_EQ(form().catalog().MsgStrs.at(0), "Un!");
      EXPECT_TRUE(form().isWindowModified());
    }
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST_P(DiscardingTest, YesStopsWhenTheSavesOwnQuestionIsAnsweredNo) {
  StoreEdit();
  // Stands for another program changing the file while it is open here. The save notices and asks:
  // the first answer, Yes, goes to the unsaved question and the second, No, to this one. The save
  // is given up, the command stops with it, and the other program's text stays on disk.
  const std::string theirs = kThree + "\n#: d.c:4\nmsgid \"Four\"\nmsgstr \"\"\n";
  WriteBytes(path_, theirs);
  Answer(kYes);
  Answer(kNo);
  Run();
  EXPECT_EQ(messages(), (Messages{kUnsaved, kChanged}));
  EXPECT_FALSE(WentOn());
  EXPECT_EQ(ReadBytes(path_), theirs);
}

TEST_P(DiscardingTest, TheUnstoredEditIsAskedAboutFirst) {
  struct Case {
    const char* what;
    std::vector<MsgAnswer> answers;
    Messages shown;
    bool went_on;
    const char* stored;
  };
  // Storing makes the catalog unsaved, so Yes leads on to the second question. After No the
  // catalog still equals the file and there is nothing more to ask. No case here answers Yes to
  // saving, so the file stays as it was.
  const Case cases[] = {
      {"Yes stores, then the unsaved question", {kYes, kNo}, {kUnstored, kUnsaved}, true, "Un?"},
      {"No drops it and asks nothing more", {kNo}, {kUnstored}, true, "Un"},
      {"Cancel stops before the second question", {kCancel}, {kUnstored}, false, "Un"},
      {"Yes, then Cancel keeps what was stored",
       {kYes, kCancel},
       {kUnstored, kUnsaved},
       false,
       "Un?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiTest::TearDown();
    SetUp();
    TypeTranslation("Un?");
    for (MsgAnswer answer : c.answers) Answer(answer);
    Run();
    EXPECT_EQ(messages(), c.shown);
    EXPECT_EQ(WentOn(), c.went_on);
    // Once the command has gone on, the catalog is closed or replaced, so the stored text can be
    // checked only where it stopped.
    if (!c.went_on) {
      EXPECT_EQ(form().catalog().MsgStrs.at(0), c.stored);
      EXPECT_EQ(Text2(), "Un?") << "the edit stays in the box";
    }
    EXPECT_EQ(ReadBytes(path_), kThree);
  }
}

TEST_P(DiscardingTest, AnEditTheCharsetCannotHoldStaysWhenStoringItIsRefused) {
  TypeTranslation(QString::fromUtf8("中文"));
  // Yes asks for a store that the charset makes impossible. The refusal is a second message, and
  // it has to stop the command as Cancel would, or the typed text would be gone.
  Answer(kYes);
  Run();
  // Asserted, not just expected, because the next lines index into the list.
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0], kUnstored);
  EXPECT_TRUE(messages()[1].contains("cannot store")) << messages()[1].toStdString();
  EXPECT_FALSE(WentOn());
  EXPECT_EQ(Text2(), QString::fromUtf8("中文"));
}

INSTANTIATE_TEST_SUITE_P(Commands, DiscardingTest,
                         ::testing::Values(Discarding::kQuit, Discarding::kClose, Discarding::kOpen,
                                           Discarding::kOpenCatalog),
                         [](const auto& info) { return DiscardingName(info.param); });

// The moves to another entry, and the row each leads to from row 1.
struct Move {
  const char* name;
  const char* button;  // or a list click, or the public hook, on `target`
  int target;
};

// Names the case in test output.
void PrintTo(const Move& c, std::ostream* os) { *os << c.name; }

class MoveTest : public UnsavedWorkTest, public ::testing::WithParamInterface<Move> {
 protected:
  void Run() {
    // Held as a std::string so that the comparisons below look at the text and not at pointers.
    const std::string how = GetParam().button;
    if (how == "click") {
      ClickRow(GetParam().target);
    } else if (how == "keyboard") {
      // Down in the list, which moves the selection without a click.
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
      // Sent straight to the list, so it needs no focus. Down starts from the current row, which
      // is why the tests go to row 1 first.
      QApplication::sendEvent(List(), &down);
    } else if (how == "hook") {
      form().SelectEntry(GetParam().target);
    } else {
      Click(GetParam().button);
    }
  }
};

// The targets hold only when starting from row 1 of three. Clicking the row already selected leads
// nowhere else, yet it still has to ask, since showing the entry again would overwrite the edit.
const Move kMoves[] = {
    {"Next", "BNext", 2},
    {"Previous", "BPrev", 0},
    {"First", "BFirst", 0},
    {"Last", "BLast", 2},
    {"ListClick", "click", 0},
    {"ClickOnTheSelectedRow", "click", 1},
    {"DownInTheList", "keyboard", 2},
    {"SelectEntry", "hook", 2},
};

TEST_P(MoveTest, EachAnswerToTheUnstoredQuestionDoesWhatItSays) {
  // The translations as the file has them, by row.
  const char* shown[] = {"Un", "Deux", "Trois"};
  struct Case {
    const char* what;
    MsgAnswer answer;
    bool moved;
    const char* stored;  // entry 1's translation afterwards
  };
  const Case cases[] = {
      {"Yes stores the edit and moves", kYes, true, "Deux!"},
      {"No drops the edit and moves", kNo, true, "Deux"},
      {"Cancel stays, the edit and the selection kept", kCancel, false, "Deux"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiTest::TearDown();
    SetUp();
    Click("BNext");
    ASSERT_EQ(Text1(), "Two");
    TypeTranslation("Deux!");
    Answer(c.answer);
    Run();
    EXPECT_EQ(messages(), Messages{kUnstored});
    EXPECT_EQ(form().catalog().MsgStrs.at(1), c.stored);
    // Only Yes changes the catalog; dropping or keeping the edit leaves it equal to the file.
    EXPECT_EQ(form().isWindowModified(), c.answer == kYes);
    const int row = c.moved ? GetParam().target : 1;
    EXPECT_EQ(CurrentRow(), row);
    EXPECT_EQ(Text1(), QString::fromLatin1(row == 0 ? "One" : row == 1 ? "Two" : "Three"));
    // Next with Yes lands on row 2 and shows "Trois", while entry 1 holds "Deux!". A click on the
    // selected row stays at row 1, so the box shows what is stored there: "Deux!" after Yes,
    // "Deux" after No. Cancel leaves "Deux!" in the box although "Deux" is stored.
    EXPECT_EQ(Text2(), c.moved ? (row == 1 ? QString(c.stored) : shown[row]) : "Deux!");
  }
}

TEST_P(MoveTest, WhileTheUnstoredQuestionIsOpenTheListStillShowsTheEntryLeft) {
  Click("BNext");
  ASSERT_EQ(Text1(), "Two");
  TypeTranslation("Deux!");
  // The rows the list highlights.
  auto selected_rows = [this] {
    QList<int> rows;
    for (const QModelIndex& index : List()->selectionModel()->selectedIndexes())
      rows.push_back(index.row());
    return rows;
  };
  struct Case {
    MsgAnswer answer;
    int row_after;
  };
  // Cancel first: it keeps the edit, so that No is asked about it too.
  for (const Case& c : {Case{kCancel, 1}, Case{kNo, GetParam().target}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    int asked = 0;
    int current_while_asked = -1;
    QList<int> selected_while_asked;
    // Takes the place of the queue for this test. The list is sampled at the moment the question
    // is asked, a state that is over by the time Run returns.
    SetMessageResponder([&](const QString&, MsgButtons) {
      ++asked;
      current_while_asked = CurrentRow();
      selected_while_asked = selected_rows();
      return c.answer;
    });
    Run();
    EXPECT_EQ(asked, 1);
    // The current row and the selection are separate states in Qt's selection model, so one could
    // move ahead without the other. A click or a Down key must not have moved either before the
    // answer is known.
    EXPECT_EQ(current_while_asked, 1);
    EXPECT_EQ(selected_while_asked, QList<int>{1});
    EXPECT_EQ(CurrentRow(), c.row_after);
    EXPECT_EQ(selected_rows(), QList<int>{c.row_after});
  }
}

TEST_P(MoveTest, WithoutAnEditNothingIsAsked) {
  Click("BNext");
  Run();
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(CurrentRow(), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveTest, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnsavedWorkTest, TheCaptionIsMarkedWhileStoredTranslationsAreNotSaved) {
  struct Step {
    const char* what;
    std::function<void()> act;
    bool modified;
    const char* title;  // names the file that Save writes
  };
  // The steps share one window and build on each other, so their order matters. Typing alone
  // leaves the flag off, storing sets it, a failed save keeps it, and a successful save clears it.
  // Save As also changes the name, and the later store is then marked against copy.po.
  const Step steps[] = {
      {"opened", [] {}, false, "three.po[*] — Translate"},
      {"an edit typed but not stored", [&] { TypeTranslation("Un!"); }, false,
       "three.po[*] — Translate"},
      {"stored", [&] { Click("Command2"); }, true, "three.po[*] — Translate"},
      {"a failed save",
       [&] {
         fs::permissions(path_, fs::perms::owner_read);
         Trigger("mnu_save");
         fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
       },
       true, "three.po[*] — Translate"},
      {"saved", [&] { Trigger("mnu_save"); }, false, "three.po[*] — Translate"},
      {"stored again",
       [&] {
         TypeTranslation("Un!!");
         Click("Command2");
       },
       true, "three.po[*] — Translate"},
      {"saved as",
       [&] {
         Choose(dir().File("copy.po"));
         Trigger("mnu_saveas");
       },
       false, "copy.po[*] — Translate"},
      {"stored once more",
       [&] {
         TypeTranslation("Un!!!");
         Click("Command2");
       },
       true, "copy.po[*] — Translate"},
      {"opened afresh",
       [&] {
         // Meant for the question about the unsaved "Un!!!", which Open asks before it reaches its
         // chooser.
         Answer(kNo);
         OpenFile(path_);
       },
       false, "three.po[*] — Translate"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(form().isWindowModified(), step.modified);
    // windowTitle() returns the title with its "[*]" placeholder whatever the state; Qt turns it
    // into an asterisk only on display. The flag therefore needs the check of its own above.
    EXPECT_EQ(form().windowTitle(), QString::fromUtf8(step.title));
  }
}

}  // namespace
