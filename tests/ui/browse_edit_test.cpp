/*
 * Drives the editing form through its buttons, menu commands, rows and keys, and checks what it
 * shows, stores and saves. The tests keep three places apart: the text typed in Text2, the
 * translation that Command2 stores in the catalog, and the file that mnu_save writes. BrowseTest
 * starts the form and opens a small file, with three entries unless a test passes its own text. An
 * answer is set before the step that asks the question, and messages() gathers what was shown, so
 * the tests compare either the whole list or its growth.
 */
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QThread>
#include <string>
#include <vector>

#include "3_catalog/pot_mod.h"
#include "tests/po_fixtures.h"
#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

// Three entries, the middle one with a msgid of several lines holding an
// escape and two operators, so that line breaks and the check have something
// to work on, and a comment on each so that Label5 tells them apart.
const std::string kThree = kUtf8Header + kOpenEntry +
                           "\n"
                           "#: src/count.c:20\n"
                           "#, c-format\n"
                           "msgid \"\"\n"
                           "\"%d files\\n\"\n"
                           "\"in %s\"\n"
                           "msgstr \"\"\n"
                           "\n"
                           "#: src/quit.c:30\n"
                           "#. last one\n"
                           "msgid \"Quit\"\n"
                           "msgstr \"Quitter\"\n";

// What the form must show for one entry: the msgid in Text1, the stored translation in Text2 and
// the comment in Label5.
struct Shown {
  const char* msgid;
  const char* msgstr;
  const char* comment;
};
const QString kUnstored = "This translation was changed but not stored. Store it?";

// Mirrors kThree row by row, so a change there must be made here too. The joins between the quoted
// pieces of a msgid show as CRLF: the empty first piece of the middle entry gives the leading
// break, and the written \n stays as a backslash and an n.
const Shown kEntries[] = {
    {"Open", "Ouvrir", "#. menu item"},
    {"\r\n%d files\\n\r\nin %s", "", "#, c-format"},
    {"Quit", "Quitter", "#. last one"},
};

class BrowseTest : public UiTest {
 protected:
  // For the first opening in a test. Later steps call Reopen alone, which loads text into the form
  // already running.
  void StartAndOpen(const std::string& text = kThree) {
    WriteSettings();
    Start();
    Reopen(text);
  }
  // Writes the file anew each time, so that an earlier save to the same path cannot leak into the
  // next step.
  void Reopen(const std::string& text = kThree) {
    WriteBytes(path(), text);
    OpenFile(path());
  }
  std::string path() { return dir().File("three.po"); }

  int Row() { return CurrentRow(); }

  // Holds only for a catalog opened from kThree whose stored translations are unchanged, since it
  // compares with kEntries.
  void ExpectShows(int entry) {
    EXPECT_EQ(Row(), entry);
    EXPECT_EQ(Text1(), QString::fromUtf8(kEntries[entry].msgid));
    EXPECT_EQ(Text2(), QString::fromUtf8(kEntries[entry].msgstr));
    EXPECT_EQ(Find<QLabel>("Label5")->text(), QString::fromUtf8(kEntries[entry].comment));
  }

  void Clicks(const std::vector<const char*>& buttons) {
    for (const char* button : buttons) Click(button);
  }

  // The catalog as saved to its file and read back by the core.
  std::unique_ptr<Catalog> SaveAndReload() {
    // Saving goes through the form, so each call also adds "file saved successfully" to
    // messages(). Loading into a second Catalog shows what the file holds, whatever the form has
    // in memory.
    Trigger("mnu_save");
    auto reloaded = std::make_unique<Catalog>();
    PotMod::LoadPo(path(), *reloaded);
    return reloaded;
  }
};

TEST_F(BrowseTest, NavigationButtonsMoveTheSelectionAndStopAtBothEnds) {
  StartAndOpen();
  struct Case {
    std::vector<const char*> buttons;
    int shown;
  };
  const Case cases[] = {
      {{}, 0},
      {{"BPrev"}, 0},
      {{"BFirst", "BNext"}, 1},
      {{"BNext", "BNext", "BNext", "BNext"}, 2},
      {{"BLast"}, 2},
      {{"BLast", "BNext"}, 2},
      {{"BLast", "BPrev"}, 1},
      {{"BLast", "BPrev", "BPrev", "BPrev"}, 0},
      {{"BLast", "BFirst"}, 0},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const char* button : c.buttons) trace += std::string(button) + " ";
    SCOPED_TRACE(trace);
    // Each row of the table starts from a fresh opening with the first entry selected, as the row
    // without buttons shows.
    Reopen();
    Clicks(c.buttons);
    ExpectShows(c.shown);
  }
  // Nothing was typed, so no move had a reason to ask about an unstored translation.
  EXPECT_TRUE(messages().empty());
}

TEST_F(BrowseTest, PrevOnTheFirstRowAndNextOnTheLastLeaveAnEditInPlace) {
  StartAndOpen();
  struct Case {
    const char* go_to;
    const char* past_the_end;
    int row;
  };
  // Only the move to the last row leaves an entry, the first draft's.
  Answer(MsgAnswer::kNo);
  // The first round types on row 0, where BPrev has nowhere to go and must not ask. BLast in the
  // second round then leaves that draft, which gives the one question. The second draft stays in
  // the box on row 2.
  for (const Case& c : {Case{"BFirst", "BPrev", 0}, Case{"BLast", "BNext", 2}}) {
    SCOPED_TRACE(c.past_the_end);
    Click(c.go_to);
    TypeTranslation("draft");
    Click(c.past_the_end);
    EXPECT_EQ(Row(), c.row);
    EXPECT_EQ(Text2(), "draft");
  }
  EXPECT_EQ(messages(), std::vector<QString>{kUnstored});
}

TEST_F(BrowseTest, SelectingTheSelectedRowAgainAsksThenShowsItsStoredTranslation) {
  StartAndOpen();
  struct Case {
    int row;
    const char* how;
  };
  // A click on the row and a button that leads to it are both tried, since either can select a row
  // that is selected already.
  for (const Case& c : {Case{0, "click"}, Case{1, "click"}, Case{0, "BFirst"}, Case{2, "BLast"}}) {
    SCOPED_TRACE(std::string(c.how) + " on row " + std::to_string(c.row));
    ClickRow(c.row);
    ASSERT_EQ(Row(), c.row);
    TypeTranslation("draft");
    Answer(MsgAnswer::kNo);
    // Counted after the row is reached and the draft typed, so the one new message can only come
    // from selecting the row again.
    const std::size_t before = messages().size();
    if (std::string(c.how) == "click")
      ClickRow(c.row);
    else
      Click(c.how);
    EXPECT_EQ(messages().size(), before + 1);
    EXPECT_EQ(messages().back(), kUnstored);
    ExpectShows(c.row);
  }
}

TEST_F(BrowseTest, AnEditDroppedOnAMoveIsLostAndOnlyAStoredOneIsSaved) {
  StartAndOpen();
  TypeTranslation("Ouvrir un fichier");
  Answer(MsgAnswer::kNo);
  Click("BNext");
  Click("BPrev");
  // The answer No lets the move go on and drops the draft, so coming back shows the stored
  // "Ouvrir".
  ExpectShows(0);
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "Ouvrir");

  // Still only in the box: the file keeps the old translation.
  TypeTranslation("Ouvrir un fichier");
  // Saving writes the catalog and not the box, and it asks nothing: the list of messages at the
  // end has one question, from the move above.
  EXPECT_EQ(SaveAndReload()->MsgStrs.at(0), "Ouvrir");

  Click("Command2");
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "Ouvrir un fichier");
  // The translation was stored just before, so this move asks nothing and coming back shows the
  // new text.
  Click("BNext");
  Click("BPrev");
  EXPECT_EQ(Text2(), "Ouvrir un fichier");
  EXPECT_EQ(SaveAndReload()->MsgStrs.at(0), "Ouvrir un fichier");
  EXPECT_EQ(messages(), (std::vector<QString>{kUnstored, "file saved successfully",
                                              "file saved successfully"}));
}

TEST_F(BrowseTest, CopyThenSaveMessageStoresTheMsgidWithItsLineBreaks) {
  StartAndOpen();
  Click("BNext");
  Trigger("mnu_copysame");
  // The copy fills only the box; the catalog gets the text with Command2 below.
  EXPECT_EQ(Text2(), Text1());
  EXPECT_EQ(form().catalog().MsgStrs.at(1), "") << "copying alone stores nothing";

  Click("Command2");
  const std::string msgid = "\r\n%d files\\n\r\nin %s";
  EXPECT_EQ(form().catalog().MsgStrs.at(1), msgid);
  Click("BPrev");
  Click("BNext");
  EXPECT_EQ(Text2(), QString::fromStdString(msgid));
  // The leading break must survive the file as well, where it stands as an empty first piece.
  EXPECT_EQ(SaveAndReload()->MsgStrs.at(1), msgid);
}

// Copy String as it is over a translation typed but not stored asks nothing
// and drops nothing: Ctrl+Z in the box brings the typed text back, on a plain
// entry and on a form of a plural one.
TEST_F(BrowseTest, CopyOverATypedTranslationIsUndoneByCtrlZ) {
  StartAndOpen(kThree +
               "\n#: src/plural.c:40\nmsgid \"one file\"\nmsgid_plural \"%d files\"\n"
               "msgstr[0] \"un fichier\"\nmsgstr[1] \"%d fichiers\"\n");
  auto* text2 = Find<QPlainTextEdit>("Text2");
  struct Case {
    int row;
    int form;
    const char* msgid;
  };
  // A form of -1 stands for a plain entry. Row 3 is the plural entry added after the three of
  // kThree, and its form 1 is copied from msgid_plural, so "%d files" is expected and not "one
  // file".
  const Case cases[] = {{0, -1, "Open"}, {1, -1, "\r\n%d files\\n\r\nin %s"}, {3, 1, "%d files"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msgid);
    form().SelectForm(c.row, c.form);
    text2->setFocus();
    // With the cursor at the end the typed words follow the old translation, which the endsWith
    // check relies on.
    text2->moveCursor(QTextCursor::End);
    QTest::keyClicks(text2, " (typed)");
    const QString typed = Text2();
    ASSERT_TRUE(typed.endsWith(" (typed)"));
    QTest::keyClick(text2, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Text2(), QString::fromUtf8(c.msgid));
    // One undo must bring back the whole typed text, so the copy has to count as a single step in
    // the box's undo history.
    QTest::keyClick(text2, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text2(), typed);
    QTest::keyClick(text2, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text2(), QString::fromUtf8(c.msgid)) << "and redo copies again";
    // Stores the copied text, so that selecting the next case leaves nothing unstored and asks no
    // question.
    Click("Command2");
  }
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(messages().empty()) << messages().front().toStdString();
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "Open");
  EXPECT_EQ(form().catalog().Plurals.Form(3, 1), "%d files");
}

TEST_F(BrowseTest, CheckMessageChecksTheTextInTheBoxStoredOrNot) {
  StartAndOpen();
  Click("BNext");  // msgid: two line breaks, one backslash, two percent signs
  struct Case {
    const char* typed;
    const char* verdict;
  };
  // The first text has two breaks, one backslash and two percent signs, like the msgid. The second
  // lacks the leading break, so it has one break against two. The third keeps both breaks but has
  // only %d, one percent sign against two. Each wrong text differs in a single way, so its verdict
  // is certain.
  const Case cases[] = {
      {"\r\n%d fichiers\\n\r\ndans %s", " seems working to me "},
      {"%d fichiers\\n\r\ndans %s", "the number of lines not matches"},
      {"\r\n%d fichiers\\n\r\ndans le dossier",
       "the number of operators not matches\r\n"
       "check for %s,%d,... operators"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TypeTranslation(QString::fromUtf8(c.typed));
    const std::size_t before = messages().size();
    Click("Command1");
    ASSERT_EQ(messages().size(), before + 1);
    EXPECT_EQ(messages().back(), QString::fromUtf8(c.verdict));
  }
  EXPECT_EQ(form().catalog().MsgStrs.at(1), "") << "checking stores nothing";
  EXPECT_EQ(Text2(), QString::fromUtf8(cases[2].typed)) << "checking leaves the box alone";
}

TEST_F(BrowseTest, BeforeAnyOpenTheEditingCommandsAreHarmless) {
  WriteSettings();
  Start();
  Click("Command1");
  // With no catalog both boxes are empty, and two empty texts match.
  EXPECT_EQ(messages(), std::vector<QString>{" seems working to me "});

  TypeTranslation("typed before any catalog");
  Click("Command2");
  Trigger("mnu_copysame");
  EXPECT_EQ(Text2(), "");
  // There is no entry to store into, so the typed text must not create one.
  EXPECT_TRUE(form().catalog().MsgStrs.empty());

  // The navigation buttons start disabled; their handlers must still cope
  // with an empty list if a click ever reaches them.
  for (const char* name : {"BNext", "BPrev", "BFirst", "BLast"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Find<QPushButton>(name)->isEnabled());
    // A disabled button ignores clicks, so it is enabled here to reach the handler. The row stays
    // -1, meaning no selection.
    Find<QPushButton>(name)->setEnabled(true);
    Click(name);
    EXPECT_EQ(Row(), -1);
  }
  // Still just the verdict from the first check: neither storing, copying nor moving said
  // anything.
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(BrowseTest, TheMsgidCanBeScrolledSelectedAndCopiedButNeverEdited) {
  std::string long_msgid = "msgid \"\"\n";
  // Each piece ends in a written \n, so the box shows forty lines, 0 to 39, the last ending in a
  // backslash and an n.
  for (int i = 0; i < 40; ++i) long_msgid += "\"line " + std::to_string(i) + "\\n\"\n";
  StartAndOpen("msgid \"\"\nmsgstr \"\"\n\n#: help.c:1\n" + long_msgid + "msgstr \"\"\n");
  auto* text1 = Find<QPlainTextEdit>("Text1");
  const QString msgid = Text1();
  ASSERT_TRUE(msgid.endsWith("line 39\\n"));

  EXPECT_TRUE(text1->isEnabled()) << "shown in the normal colour";
  // Read-only and not disabled: a disabled box would be greyed and could not be selected from or
  // copied with the keyboard.
  EXPECT_TRUE(text1->isReadOnly());
  EXPECT_EQ(text1->layoutDirection(), Qt::LeftToRight);
  QScrollBar* bar = text1->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "forty lines do not fit";
  bar->setValue(bar->maximum());
  EXPECT_EQ(bar->value(), bar->maximum());
  text1->moveCursor(QTextCursor::End);
  text1->ensureCursorVisible();
  EXPECT_EQ(bar->value(), bar->maximum()) << "the end can be scrolled to";

  text1->setFocus();
  text1->selectAll();
  // Only the sizes are compared, because selectedText gives U+2029 where toPlainText gives a line
  // feed. Both are one character.
  EXPECT_EQ(text1->textCursor().selectedText().size(), text1->toPlainText().size());
  text1->copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), text1->toPlainText());

  // Keys that would edit do nothing.
  for (int key :
       {int(Qt::Key_X), int(Qt::Key_Backspace), int(Qt::Key_Delete), int(Qt::Key_Return)}) {
    // All the text is still selected, so one editing key that got through would delete or replace
    // the whole msgid.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_X ? "x" : "");
    QApplication::sendEvent(text1, &press);
  }
  QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
  QApplication::sendEvent(text1, &paste);
  EXPECT_EQ(Text1(), msgid);
  EXPECT_EQ(form().catalog().MsgIds.at(0), msgid.toStdString());
}

// A plural entry with a gap in its form indices between two plain ones:
// saving keeps it as it stands.
const std::string kWithPlural =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "#: a.c:1\n"
    "msgid \"Open\"\n"
    "msgstr \"Ouvrir\"\n"
    "\n"
    "#: p.c:2\n"
    "msgid \"file\"\n"
    "msgid_plural \"files\"\n"
    "msgstr[0] \"fichier\"\n"
    "msgstr[2] \"fichiers\"\n"
    "\n"
    "#: z.c:3\n"
    "msgid \"Quit\"\n"
    "msgstr \"Quitter\"\n";

// The plural entry has msgstr[0] and msgstr[2] but no msgstr[1], and such an entry is saved as it
// was read. Command2 must say so there and stay silent on the plain entries on either side.
TEST_F(BrowseTest, SaveMessageOnAnEntryThatSavingKeepsSaysSoAndTheFileKeepsIt) {
  StartAndOpen(kWithPlural);
  TypeTranslation("Ouvrir...");
  Click("Command2");
  EXPECT_TRUE(messages().empty()) << "a plain entry is stored without a word";

  Click("BNext");
  TypeTranslation("un fichier");
  Click("Command2");
  EXPECT_EQ(messages().size(), 1u) << "the plural entry's translation will not be saved";

  Click("BNext");
  TypeTranslation("Sortir");
  Click("Command2");
  // The count is still 1, so leaving the plural entry asked nothing and the plain one was stored
  // silently.
  EXPECT_EQ(messages().size(), 1u);

  Trigger("mnu_save");
  const std::string saved = ReadBytes(path());
  EXPECT_NE(saved.find("#: p.c:2\n"
                       "msgid \"file\"\n"
                       "msgid_plural \"files\"\n"
                       "msgstr[0] \"fichier\"\n"
                       "msgstr[2] \"fichiers\"\n"
                       "\n"
                       "#: z.c:3\n"),
            std::string::npos)
      << saved;
  // Builds the expected file from a second reading of the same text, with only entries 0 and 2
  // changed. Comparing every byte also shows that "un fichier" reached no part of the file.
  TempDir scratch;
  auto expected = LoadText(scratch, kWithPlural);
  expected->MsgStrs.at(0) = "Ouvrir...";
  expected->MsgStrs.at(2) = "Sortir";
  EXPECT_EQ(saved, PotMod::ComposePo(*expected));
}

// Waits, handling events, until `done` holds; a button's shortcut clicks it
// only once its press has been shown.
bool WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // Gives up after three seconds, so a shortcut that does nothing fails its check and does not
    // hang the run.
    if (clock.elapsed() > 3000) return false;
    QApplication::processEvents();
    QThread::msleep(5);
  }
  return true;
}

TEST_F(BrowseTest, ShortcutsWorkWhileTypingInTheTranslationBox) {
  StartAndOpen();
  form().activateWindow();
  auto* text2 = Find<QPlainTextEdit>("Text2");
  text2->setFocus();
  // Focus arrives through events, so the test waits for it; the keys below are meant to work while
  // the box has it.
  ASSERT_TRUE(WaitUntil([&] { return text2->hasFocus(); }));

  auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(text2, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(text2, &up);
  };
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::function<bool()> done;
  };
  // The order matters, as each case starts where the one before ended: the rows go 0, 1, 2, 1, 0,
  // then Ctrl+B copies "Open" into the box and Ctrl+Return stores it over "Ouvrir". The moves come
  // first, while nothing is typed, so they ask nothing and F7 gives the first message.
  const Case cases[] = {
      {"Alt+Down: next", Qt::Key_Down, Qt::AltModifier, [&] { return Row() == 1; }},
      {"Alt+End: last", Qt::Key_End, Qt::AltModifier, [&] { return Row() == 2; }},
      {"Alt+Up: previous", Qt::Key_Up, Qt::AltModifier, [&] { return Row() == 1; }},
      {"Alt+Home: first", Qt::Key_Home, Qt::AltModifier, [&] { return Row() == 0; }},
      {"Ctrl+B: copy", Qt::Key_B, Qt::ControlModifier, [&] { return Text2() == "Open"; }},
      {"Ctrl+Return: save message", Qt::Key_Return, Qt::ControlModifier,
       [&] { return form().catalog().MsgStrs.at(0) == "Open"; }},
      {"F7: check", Qt::Key_F7, Qt::NoModifier, [&] { return messages().size() == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    press(c.key, c.modifiers);
    EXPECT_TRUE(WaitUntil(c.done));
    // The focus must stay in the box after each command, so that the user can go on typing.
    EXPECT_TRUE(text2->hasFocus());
  }
  EXPECT_EQ(Text2(), "Open") << "no key reached the box as typing";
  EXPECT_EQ(messages(), std::vector<QString>{" seems working to me "});
}

}  // namespace
