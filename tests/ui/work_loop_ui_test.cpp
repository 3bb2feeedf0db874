/*
 * Drives the main window as a user works through a catalog: marking entries fuzzy, jumping to
 * unfinished ones, finding text, validating and saving. The tests begin with StartAndOpen, which
 * puts kWork on disk and opens it, so expected rows and counts rest on the order of entries in
 * that string. Commands run by action name, and results are read back from the list's data roles,
 * the status bar, the recorded messages, the catalog in memory and the saved bytes. Where a
 * command asks a question or wants a path, the answer is given before the command runs.
 */
#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

// Every state: translated, fuzzy (with context, every kind of comment line and
// a format error), untranslated, kept (two strings on one line, which saving
// would not write back as read), and one more translated entry; the obsolete entry after
// them is not listed.
const std::string kWork =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: demo 1.0\\n\"\n"
    "\"PO-Revision-Date: 2024-01-01 00:00+0000\\n\"\n"
    "\"Last-Translator: A <a@example.org>\\n\"\n"
    "\"Language-Team: Arabic <ar@example.org>\\n\"\n"
    "\"Language: ar\\n\"\n"
    "\"MIME-Version: 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n"
    "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n"
    "\n"
    "#: src/main.c:10\n"
    "msgid \"Open\"\n"
    "msgstr \"\xd9\x81\xd8\xaa\xd8\xad\"\n"
    "\n"
    "# toolbar too\n"
    "#: src/main.c:11\n"
    "#. menu item\n"
    "#, fuzzy, c-format\n"
    "#| msgid \"Save %s\"\n"
    "msgctxt \"menu\"\n"
    "msgid \"Save file %s\"\n"
    "msgstr \"\xd8\xad\xd9\x81\xd8\xb8 %d\"\n"
    "\n"
    "#: src/main.c:12\n"
    "msgid \"Quit\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: src/main.c:13\n"
    "msgid \"Other file\"\n"
    "msgstr \"a\" \"b\"\n"
    "\n"
    "#: src/main.c:14\n"
    "msgid \"Find\"\n"
    "msgstr \"\xd8\xa8\xd8\xad\xd8\xab\"\n"
    "\n"
    "#~ msgid \"Hidden\"\n"
    "#~ msgstr \"\"\n";

class WorkLoopUiTest : public UiTest {
 protected:
  // The settings are written before the window starts, and the file before it is opened. A test
  // may pass its own catalog text; the row numbers in these tests hold for kWork only.
  void StartAndOpen(const std::string& text = kWork) {
    WriteSettings("Arabic", "UTF-8");
    Start();
    WriteBytes(path(), text);
    OpenFile(path());
  }
  std::string path() { return dir().File("work.po"); }
  int Row() { return CurrentRow(); }
  std::string Status() { return form().statusBar()->currentMessage().toStdString(); }
  QString Stats() { return Find<QLabel>("LStats")->text(); }
  QAction* Action(const char* name) { return form().findChild<QAction*>(name); }
  // Searches as a user does: the find command, the text, then Enter. sendEvent delivers both key
  // events before it returns, so the caller can check the current row at once.
  void FindText(const QString& text) {
    Trigger("mnu_find");
    auto* box = Find<QLineEdit>("T_Find");
    box->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
  }
  // Reads each row's state name from the role after Qt::UserRole, in list order, so a test can
  // compare the whole list at once.
  std::vector<std::string> States() {
    std::vector<std::string> states;
    for (int row = 0; row < RowCount(); ++row)
      states.push_back(RowData(row, Qt::UserRole + 1).toString().toStdString());
    return states;
  }
};

TEST_F(WorkLoopUiTest, RowsShowTheirStatesAndTheStatusBarCountsThem) {
  StartAndOpen();
  EXPECT_EQ(States(), (std::vector<std::string>{"translated", "fuzzy", "untranslated", "kept",
                                                "translated"}));
  // Rows 0 and 4 are translated and rows 1, 2 and 3 give one of each other state: 2 + 1 + 1 + 1
  // makes the 5 messages of Label4. The header and the obsolete entry count in neither.
  EXPECT_EQ(Stats(), "2 translated, 1 fuzzy, 1 untranslated, 1 kept as they stand");
  EXPECT_EQ(Find<QLabel>("Label4")->text(), "Messages= 5");
  // The row's text stays its reference; the mark is an icon of its own.
  EXPECT_EQ(RowText(1), "#: src/main.c:11");
  auto icon = [this](int row) { return RowData(row, Qt::DecorationRole).value<QIcon>(); };
  for (int row = 0; row < RowCount(); ++row) EXPECT_FALSE(icon(row).isNull()) << row;
  // Different cache keys show that a translated and a fuzzy row do not share one icon; the pixels
  // are not compared.
  EXPECT_NE(icon(0).cacheKey(), icon(1).cacheKey());
  const QString tip = RowData(1, Qt::ToolTipRole).toString();
  for (const char* part : {"fuzzy", "Context: menu", "# toolbar too", "#. menu item",
                           "#, fuzzy, c-format", "#| msgid \"Save %s\""})
    EXPECT_TRUE(tip.contains(QString::fromUtf8(part))) << part << " in " << tip.toStdString();
  EXPECT_EQ(form().statusBar()->toolTip().toStdString(), Status());
}

TEST_F(WorkLoopUiTest, TheFuzzyFlagFollowsTheEntryAndReachesTheFile) {
  StartAndOpen();
  QAction* fuzzy = Action("mnu_fuzzy");
  ASSERT_NE(fuzzy, nullptr);
  EXPECT_TRUE(fuzzy->isCheckable());
  EXPECT_EQ(fuzzy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
  EXPECT_FALSE(fuzzy->isChecked());
  SetCurrentRow(1);
  EXPECT_TRUE(fuzzy->isChecked());
  // Storing the fixed translation clears the flag.
  TypeTranslation(QString::fromUtf8("\xd8\xad\xd9\x81\xd8\xb8 %s"));
  // The new text has %s as the msgid does, where the old one had %d. Row 1 moves from fuzzy to
  // translated, so the counts go from 2 and 1 to 3 and 0.
  Click("Command2");
  EXPECT_FALSE(fuzzy->isChecked());
  EXPECT_EQ(RowData(1, Qt::UserRole + 1).toString(), "translated");
  EXPECT_EQ(Stats(), "3 translated, 0 fuzzy, 1 untranslated, 1 kept as they stand");
  // Set on another entry by the item.
  SetCurrentRow(4);
  // Saving here clears the modified mark left by the stored translation, so the mark checked
  // further down can come only from turning the flag.
  Trigger("mnu_save");
  EXPECT_FALSE(form().isWindowModified());
  Trigger("mnu_fuzzy");
  EXPECT_TRUE(fuzzy->isChecked());
  EXPECT_EQ(Stats(), "2 translated, 1 fuzzy, 1 untranslated, 1 kept as they stand");
  // A turned flag is work a save would write: the window says so, and
  // discarding the catalog asks first.
  EXPECT_TRUE(form().isWindowModified());
  EXPECT_TRUE(form().session().HasUnsavedTranslations());
  // Disabled for a kept entry, whose selection says why at once.
  SetCurrentRow(3);
  EXPECT_FALSE(fuzzy->isEnabled());
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the message free.
  EXPECT_EQ(Status().rfind("Kept as it stands", 0), 0u) << Status();
  SetCurrentRow(0);
  EXPECT_TRUE(fuzzy->isEnabled());

  Trigger("mnu_save");
  const std::string saved = ReadBytes(path());
  // Only the word fuzzy leaves the flag line: c-format stays, and so does the previous msgid below
  // it.
  EXPECT_NE(saved.find("#, c-format\n#| msgid \"Save %s\""), std::string::npos);
  // Row 4 had no flag line, so one is added between its reference and its msgid.
  EXPECT_NE(saved.find("#: src/main.c:14\n#, fuzzy\nmsgid \"Find\""), std::string::npos);
}

TEST_F(WorkLoopUiTest, NavigationToWorkGoesRoundAndSaysWhenThereIsNone) {
  StartAndOpen();
  EXPECT_EQ(Action("mnu_nextwork")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_PageDown));
  EXPECT_EQ(Action("mnu_prevwork")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_PageUp));
  struct Step {
    const char* item;
    int row;
  };
  // Work is rows 1 and 2. From row 0, next gives 1, then 2, then passes the kept row 3 and the
  // translated rows 4 and 0 to reach 1 again; previous goes back from 1 over 0, 4 and 3 to 2, then
  // to 1.
  const Step steps[] = {{"mnu_nextwork", 1},
                        {"mnu_nextwork", 2},
                        {"mnu_nextwork", 1},
                        {"mnu_prevwork", 2},
                        {"mnu_prevwork", 1}};
  for (const Step& step : steps) {
    Trigger(step.item);
    EXPECT_EQ(Row(), step.row) << step.item;
  }
  EXPECT_EQ(Text1(), "Save file %s");

  // Both entries here are translated, so the search goes round without a hit and must leave the
  // selection at row 0.
  WriteBytes(path(), "#: a:1\nmsgid \"a\"\nmsgstr \"b\"\n\n#: a:2\nmsgid \"c\"\nmsgstr \"d\"\n");
  OpenFile(path());
  Trigger("mnu_nextwork");
  EXPECT_EQ(Row(), 0);
  EXPECT_EQ(Status(), "No untranslated or fuzzy entries");
}

TEST_F(WorkLoopUiTest, FindNextSelectsTheNextMatchOrSaysNotFound) {
  StartAndOpen();
  EXPECT_EQ(Action("mnu_find")->shortcut(), QKeySequence(QKeySequence::Find));
  EXPECT_EQ(Action("mnu_findnext")->shortcut(), QKeySequence(QKeySequence::FindNext));
  Trigger("mnu_find");
  EXPECT_TRUE(Find<QLineEdit>("T_Find")->isVisible());
  struct Step {
    const char* text;
    int row;  // after Enter in T_Find
  };
  // The steps depend on each other, as each search starts after the row the last one reached.
  // "file" from row 1 passes "Quit" and stops at "Other file" in row 3; repeated, it passes rows 4
  // and 0 and returns to "Save file %s" in row 1.
  const Step steps[] = {
      {"FILE", 1},                      // msgid, ignoring case
      {"file", 3},                      // on after the current row
      {"file", 1},                      // and round past the end
      {"MAIN.C:14", 4},                 // reference
      {"TOOLBAR", 1},                   // translator comment
      {"\xd8\xa8\xd8\xad\xd8\xab", 4},  // Arabic translation
  };
  for (const Step& step : steps) {
    FindText(QString::fromUtf8(step.text));
    EXPECT_EQ(Row(), step.row) << step.text;
  }
  FindText("nowhere");
  EXPECT_EQ(Row(), 4);
  EXPECT_EQ(Status(), "Not found: nowhere");
  // Find Next from the menu goes on with the same text.
  Find<QLineEdit>("T_Find")->setText("src");
  Trigger("mnu_findnext");
  // Every reference contains "src", so the first row after row 4 matches, which is row 0 once the
  // search goes round.
  EXPECT_EQ(Row(), 0);
}

TEST_F(WorkLoopUiTest, ValidationListsEachProblemWithItsEntry) {
  StartAndOpen();
  Trigger("mnu_validate");
  auto* dialog = form().findChild<QDialog*>("ValidateForm");
  ASSERT_NE(dialog, nullptr);
  // The dialog is still open after the command has returned, so validation does not block the
  // window, and the entry can be mended with the list in view.
  EXPECT_TRUE(dialog->isVisible());
  auto* problems = dialog->findChild<QListWidget*>("LProblems");
  ASSERT_NE(problems, nullptr);
  // The one problem is row 1, whose translation has %d for the msgid's %s; being fuzzy does not
  // exempt it. The assertion also guards the item(0) calls below.
  ASSERT_EQ(problems->count(), 1);
  EXPECT_TRUE(problems->item(0)->text().startsWith("src/main.c:11: format specifications"))
      << problems->item(0)->text().toStdString();
  // The item carries its entry's row, which is what activating it selects.
  EXPECT_EQ(problems->item(0)->data(Qt::UserRole).toInt(), 1);
  emit problems->itemActivated(problems->item(0));
  EXPECT_EQ(Row(), 1);
  EXPECT_TRUE(messages().empty());

  // Once mended, nothing is found.
  TypeTranslation(QString::fromUtf8("\xd8\xad\xd9\x81\xd8\xb8 %s"));
  Click("Command2");
  dialog->close();
  Trigger("mnu_validate");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages().back(), "No problems found");
}

TEST_F(WorkLoopUiTest, SavingReportsWhatGettextFindsInTheBackground) {
  StartAndOpen();
  auto wait_for_report = [this] {
    QElapsedTimer clock;
    clock.start();
    // Gives up after ten seconds, so a report that does not come fails the comparison below, which
    // prints the actual status, instead of hanging the test.
    while (Status().rfind("Problems gettext finds", 0) != 0 && clock.elapsed() < 10000) {
      // A short event loop per turn lets the window receive the background result; sleeping here
      // would keep the report from being shown.
      QEventLoop loop;
      QTimer::singleShot(20, &loop, &QEventLoop::quit);
      loop.exec();
    }
    EXPECT_EQ(Status(),
              "Problems gettext finds in the saved file: 1. Edit > Validate Catalog lists them.");
  };
  Trigger("mnu_save");
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back(), "file saved successfully");
  wait_for_report();

  // Without this the report of the first save would still stand, and the next wait would end at
  // once without testing Save As.
  form().statusBar()->clearMessage();
  Choose(dir().File("copy.po"));
  Trigger("mnu_saveas");
  EXPECT_EQ(messages().back(), "file saved successfully");
  wait_for_report();

  // Once mended, a save reports nothing.
  SetCurrentRow(1);
  TypeTranslation(QString::fromUtf8("\xd8\xad\xd9\x81\xd8\xb8 %s"));
  Click("Command2");
  form().statusBar()->clearMessage();
  Trigger("mnu_save");
  QElapsedTimer clock;
  clock.start();
  // Nothing signals that no report is coming, so this handles events for the full 1.5 seconds
  // instead of stopping early.
  while (clock.elapsed() < 1500) {
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  EXPECT_EQ(Status(), "");
}

TEST_F(WorkLoopUiTest, TheBarsLieOutsideTheDesignsClientArea) {
  StartAndOpen();
  form().showNormal();
  QWidget* client = form().centralWidget();
  auto* find = Find<QLineEdit>("T_Find");
  auto* stats = Find<QLabel>("LStats");
  // Both rectangles are mapped into the form's coordinates, as positions relative to different
  // parents could not be compared.
  const QRect client_rect(client->mapTo(&form(), QPoint(0, 0)), client->size());
  for (QWidget* w : std::vector<QWidget*>{find, stats}) {
    const QRect rect(w->mapTo(&form(), QPoint(0, 0)), w->size());
    EXPECT_FALSE(rect.intersects(client_rect)) << w->objectName().toStdString();
    EXPECT_TRUE(form().rect().contains(rect)) << w->objectName().toStdString();
    EXPECT_TRUE(w->isVisible());
  }
  // The counts are read whole.
  EXPECT_GE(stats->width(), stats->fontMetrics().horizontalAdvance(stats->text()));
}

}  // namespace

namespace {

// Every new command that selects an entry asks first about an edit not
// stored, as the navigation buttons do.
TEST_F(WorkLoopUiTest, CommandsThatSelectAnEntryAskAboutAnUnstoredEdit) {
  struct Command {
    const char* name;
    std::function<void()> run;
    int target;  // the row it selects from row 0
  };
  // Targets are counted from row 0 of kWork: going back from there passes rows 4 and 3 and lands
  // on 2, and the only validation problem belongs to row 1.
  const std::vector<Command> commands = {
      {"next work", [this] { Trigger("mnu_nextwork"); }, 1},
      {"previous work", [this] { Trigger("mnu_prevwork"); }, 2},
      {"find next", [this] { FindText("Quit"); }, 2},
      {"validation item",
       [this] {
         Trigger("mnu_validate");
         auto* problems = form().findChild<QListWidget*>("LProblems");
         // A failed assertion leaves only this lambda, so the null list is not used, but the loop
         // below goes on to its own checks.
         ASSERT_NE(problems, nullptr);
         emit problems->itemActivated(problems->item(0));
       },
       1},
  };
  const std::string question = "This translation was changed but not stored. Store it?";
  StartAndOpen();
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    // Cancel: the entry and the edit stay.
    SetCurrentRow(0);
    TypeTranslation("edited");
    // Messages pile up over the commands, so the count is taken before each run; exactly one more
    // means the question was asked once.
    const std::size_t asked = messages().size();
    Answer(MsgAnswer::kCancel);
    command.run();
    ASSERT_EQ(messages().size(), asked + 1);
    EXPECT_EQ(messages().back().toStdString(), question);
    EXPECT_EQ(Row(), 0);
    EXPECT_EQ(Text2(), "edited");
    // No: the edit goes, and the command goes on.
    Answer(MsgAnswer::kNo);
    // Cancel left "edited" in the box at row 0, so the same command meets the same unstored edit
    // again without retyping.
    command.run();
    EXPECT_EQ(Row(), command.target);
    // The catalog still holds the text read from the file, so the dropped edit never reached it
    // and the next command starts from the same state.
    EXPECT_EQ(form().catalog().MsgStrs.at(0), "\xd9\x81\xd8\xaa\xd8\xad");
  }
  // Yes: stored first, then on.
  SetCurrentRow(0);
  TypeTranslation("stored");
  Answer(MsgAnswer::kYes);
  Trigger("mnu_nextwork");
  EXPECT_EQ(Row(), 1);
  // Row 0 is no longer selected, so the stored text is read from the catalog and not from the box.
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "stored");
}

}  // namespace
