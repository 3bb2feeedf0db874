/*
 * Checks the README's table of keyboard shortcuts against the running window. ReadmeKeys reads the
 * key names out of the table, SetUp writes a catalog, a second catalog and a newer template, and
 * CheckEveryKey compares the names with its own list of cases before it presses anything. The
 * cases then run in one window, in list order, each arranging a state, pressing through the
 * subclass's Press and checking the result. Several rely on what an earlier key left behind, so
 * their order is part of the test.
 */
#include "tests/ui/readme_keys.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/test_support.h"

namespace {

// Entries are numbered from 0, so entry i lands on row i: "source 3" is translated "Ziel 3". The
// header names a charset but no Plural-Forms, which the Ctrl+Shift+H case depends on.
std::string SmallCatalog(int entries) {
  std::string text = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (int i = 0; i < entries; ++i)
    text += "\n#: src/file.c:" + std::to_string(i) + "\nmsgid \"source " + std::to_string(i) +
            "\"\nmsgstr \"Ziel " + std::to_string(i) + "\"\n";
  return text;
}

// Strips spaces only, not tabs. For " F3 " the first and last other characters are at 1 and 2,
// giving a length of 2; text that is empty or all spaces comes back empty.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::vector<std::string> ReadmeKeys() {
  std::ifstream readme(TRANSLATE_SOURCE_DIR "/README.md");
  // An ASSERT cannot be used in a function that returns a value. With no file the loop reads
  // nothing, and the empty list then fails the comparison in CheckEveryKey.
  EXPECT_TRUE(readme) << "README.md not found";
  std::vector<std::string> keys;
  std::string line;
  bool in_section = false;
  int table_row = 0;
  while (std::getline(readme, line)) {
    // Another "## " heading ends the section, while a "### " one does not match and stays inside
    // it. The heading must be exactly this text.
    if (line.rfind("## ", 0) == 0) in_section = line == "## Keyboard";
    if (!in_section || line.rfind("|", 0) != 0) continue;
    // The first row names the columns and the second underlines them.
    if (++table_row <= 2) continue;
    // Takes the first column without its bars: in "| Alt+Up | ..." the second bar is at 9, so 8
    // characters from position 1 give " Alt+Up ". One cell may hold several keys, split at commas
    // below.
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    std::stringstream list(cell);
    std::string key;
    while (std::getline(list, key, ',')) keys.push_back(Trimmed(key));
  }
  return keys;
}

void ReadmeKeysTest::SetUp() {
  UiTest::SetUp();
  WriteSettings("German", "UTF-8", "False");
  catalog_path_ = dir().File("de.po");
  other_path_ = dir().File("other.po");
  // Five plain entries and a plural one, for the keys that change forms.
  WriteBytes(catalog_path_, SmallCatalog(5) +
                                "\n#: src/file.c:5\nmsgid \"one file\"\nmsgid_plural \"%d files\"\n"
                                "msgstr[0] \"eine Datei\"\nmsgstr[1] \"%d Dateien\"\n");
  WriteBytes(other_path_, SmallCatalog(7));
  // The same program one release later: one string more.
  std::string pot = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  // These repeat the catalog's five plain entries with the same msgids and references, so an
  // update has only "Quit the program" to add: 5 plain, 1 plural and 1 new make the 7 rows that
  // Ctrl+T expects.
  for (int i = 0; i < 5; ++i)
    pot += "\n#: src/file.c:" + std::to_string(i) + "\nmsgid \"source " + std::to_string(i) +
           "\"\nmsgstr \"\"\n";
  pot +=
      "\n#: src/file.c:5\nmsgid \"one file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"\"\n"
      "msgstr[1] \"\"\n\n#: src/new.c:1\nmsgid \"Quit the program\"\nmsgstr \"\"\n";
  template_path_ = dir().File("de.pot");
  WriteBytes(template_path_, pot);
}

void ReadmeKeysTest::CheckEveryKey() {
  Start();
  form().activateWindow();
  form().raise();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  OpenFile(catalog_path_);
  ASSERT_NE(List(), nullptr);
  auto row = [this] { return CurrentRow(); };
  auto go_to = [this](int r) { SetCurrentRow(r); };
  const std::string saved_as = dir().File("saved.po");
  // Shared by the next two lambdas: the first records the box's text before the key, the second
  // compares it afterwards.
  QString text_before;
  auto open_menu_over_text = [&] {
    go_to(1);
    Find<QWidget>("Text2")->setFocus();
    text_before = Text2();
  };
  auto expect_menu = [&](const char* menu) {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << menu << " did not open";
    EXPECT_EQ(popup->objectName(), menu);
    popup->close();
    // Lets waiting events arrive before the text is compared, so that a letter which slipped
    // through to the box would show.
    QApplication::processEvents();
    EXPECT_EQ(Text2(), text_before);
  };

  // arrange runs before the key and expect after it. An empty arrange means the case starts from
  // what the previous key left. The moves start on row 2 of 0 to 5, so a command that ran twice
  // can show: Alt+Up would end on 0 instead of 1.
  struct Case {
    std::function<void()> arrange;
    std::function<void()> expect;
  };
  // In the order they run: Quit ends the run, and each key leaves nothing
  // unstored or unsaved behind that could make the next one ask first.
  const std::vector<std::pair<std::string, Case>> cases = {
      {"Alt+Home", {[&] { go_to(2); }, [&] { EXPECT_EQ(row(), 0); }}},
      {"Alt+Up", {[&] { go_to(2); }, [&] { EXPECT_EQ(row(), 1); }}},
      {"Alt+Down", {[&] { go_to(2); }, [&] { EXPECT_EQ(row(), 3); }}},
      {"Alt+End", {[&] { go_to(2); }, [&] { EXPECT_EQ(row(), 5); }}},
      // Every entry is translated: the selection stays, and the status bar says so.
      {"Alt+PgDown",
       {[&] { go_to(2); },
        [&] {
          EXPECT_EQ(row(), 2);
          EXPECT_EQ(form().statusBar()->currentMessage(), "No untranslated or fuzzy entries");
        }}},
      {"Alt+PgUp",
       {[&] {
          // The previous key left this same message; without clearing it, the check would pass
          // even if Alt+PgUp did nothing.
          form().statusBar()->clearMessage();
          go_to(3);
        },
        [&] {
          EXPECT_EQ(row(), 3);
          EXPECT_EQ(form().statusBar()->currentMessage(), "No untranslated or fuzzy entries");
        }}},
      {"Ctrl+U",
       {[&] { go_to(1); },
        [&] {
          // Ctrl+U toggles, so a command run twice would end up unchecked again. The menu item and
          // the row's own state must agree.
          EXPECT_TRUE(form().findChild<QAction*>("mnu_fuzzy")->isChecked());
          EXPECT_EQ(RowData(1, Qt::UserRole + 1).toString(), "fuzzy");
        }}},
      // Undo takes back the fuzzy flag just set, Redo sets it again.
      {"Ctrl+Z",
       {[] {},
        [&] {
          EXPECT_FALSE(form().findChild<QAction*>("mnu_fuzzy")->isChecked());
          EXPECT_EQ(RowData(1, Qt::UserRole + 1).toString(), "translated");
        }}},
      {"Ctrl+Shift+Z",
       {[] {},
        [&] {
          EXPECT_TRUE(form().findChild<QAction*>("mnu_fuzzy")->isChecked());
          EXPECT_EQ(RowData(1, Qt::UserRole + 1).toString(), "fuzzy");
        }}},
      {"Ctrl+F",
       {[] {},
        [&] {
          // A failed ASSERT leaves only this lambda, in time to avoid the null pointer; the loop
          // still goes on to the next key.
          ASSERT_NE(QApplication::focusWidget(), nullptr);
          EXPECT_EQ(QApplication::focusWidget()->objectName(), "T_Find");
        }}},
      {"F3",
       {[&] {
          // Capitals find the lower-case "source 4", text that only the msgid of row 4 holds.
          Find<QLineEdit>("T_Find")->setText("SOURCE 4");
          go_to(0);
        },
        [&] {
          EXPECT_EQ(row(), 4);
          // Takes the focus back from the find box, where Ctrl+F put it.
          List()->setFocus();
        }}},
      {"Ctrl+PgDown", {[&] { go_to(5); }, [&] { EXPECT_EQ(form().session().ShownForm(), 1); }}},
      {"Ctrl+PgUp", {[&] { go_to(5); }, [&] { EXPECT_EQ(form().session().ShownForm(), 0); }}},
      {"Ctrl+B",
       {[&] { go_to(1); },
        [&] {
          EXPECT_EQ(Text2(), "source 1");
          // Puts the old translation back in place of the copied source, so the box holds no
          // unstored change when the next case moves to another row.
          TypeTranslation("Ziel 1");
        }}},
      {"Ctrl+Return",
       {[&] {
          // Ctrl+S later looks for this "neu" in the saved file, so storing it here is also that
          // case's preparation.
          go_to(3);
          TypeTranslation("neu");
        },
        [&] { EXPECT_EQ(form().catalog().MsgStrs.at(3), "neu"); }}},
      {"F7",
       {[&] { go_to(0); },
        [&] {
          ASSERT_FALSE(messages().empty());
          EXPECT_EQ(messages().back(), " seems working to me ");
        }}},
      // The small catalog's language has no dictionary here, or holds no
      // misspelling: the status bar says why nothing was found.
      {"Shift+F7",
       {[&] {
          // An older message would satisfy the check below, which accepts either a move off row 1
          // or any text in the status bar.
          form().statusBar()->clearMessage();
          go_to(1);
        },
        [&] { EXPECT_TRUE(row() != 1 || !form().statusBar()->currentMessage().isEmpty()); }}},
      {"Ctrl+T",
       {[&] { Choose(template_path_); },
        [&] {
          EXPECT_EQ(form().statusBar()->currentMessage(), "Updated: 1 new, 0 fuzzy, 0 obsolete");
          EXPECT_EQ(RowCount(), 7);
        }}},
      // The catalog has no plural rule: the question is answered No.
      {"Ctrl+Shift+H",
       {[&] { Answer(MsgAnswer::kNo); },
        [&] {
          ASSERT_FALSE(messages().empty());
          EXPECT_EQ(messages().back(),
                    "The header has no valid Plural-Forms. Add the rule for de?");
          EXPECT_TRUE(form().catalog().HeaderEdit.has_value());
          EXPECT_TRUE(form().isWindowModified());
        }}},
      {"Ctrl+S",
       {[] {},
        [&] {
          ASSERT_FALSE(messages().empty());
          EXPECT_EQ(messages().back(), "file saved successfully");
          EXPECT_NE(ReadBytes(catalog_path_).find("msgstr \"neu\""), std::string::npos);
        }}},
      {"Ctrl+Shift+S",
       {[&] { Choose(saved_as); },
        [&] {
          // Ctrl+S reported the same words, so the new file on disk is what tells this save from
          // that one.
          ASSERT_FALSE(messages().empty());
          EXPECT_EQ(messages().back(), "file saved successfully");
          EXPECT_TRUE(std::filesystem::exists(saved_as));
        }}},
      {"F1",
       {[&] {
          // The handler must be in place before the key is pressed, because the dialog is modal
          // and has to be closed from within. The name goes into a member so that expect can read
          // it later.
          OnNextDialog([this](QWidget* dialog) {
            dialog_seen_ = dialog->objectName().toStdString();
            CloseDialog(dialog, Close::kCancel);
          });
        },
        [&] {
          EXPECT_EQ(dialog_seen_, "frmAbout");
          EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }}},
      // The menu opens over the translation box, which gets no letter.
      {"Alt+F", {[&] { open_menu_over_text(); }, [&] { expect_menu("mnu_File"); }}},
      {"Alt+E", {[&] { open_menu_over_text(); }, [&] { expect_menu("mnu_Edit"); }}},
      {"Alt+H", {[&] { open_menu_over_text(); }, [&] { expect_menu("mnu_Help"); }}},
      {"Ctrl+Shift+V",
       {[] {},
        [&] {
          // Either outcome counts: a visible list of problems, or the message that there are none.
          // The list may not exist at all, hence the null checks.
          auto* problems = form().findChild<QWidget*>("ValidateForm");
          const bool listed = problems && problems->isVisible();
          EXPECT_TRUE(listed || (!messages().empty() && messages().back() == "No problems found"));
          if (problems) problems->hide();
          // The list of problems took the keyboard; the next key is for the window.
          form().activateWindow();
          QTRY_COMPARE(QApplication::activeWindow(), &form());
        }}},
      {"Ctrl+O",
       {[&] { Choose(other_path_); },
        [&] { EXPECT_EQ(Find<QLabel>("Label4")->text(), "Messages= 7"); }}},
      {"Ctrl+Q", {[] {}, [&] { EXPECT_FALSE(form().isVisible()); }}},
  };

  // Sorting both lists makes the README's order irrelevant, yet a missing, extra or repeated key
  // still differs. Only copies of the names are sorted; the cases keep their running order.
  std::vector<std::string> listed = ReadmeKeys();
  std::vector<std::string> known;
  for (const auto& [key, _] : cases) known.push_back(key);
  std::sort(listed.begin(), listed.end());
  std::sort(known.begin(), known.end());
  ASSERT_EQ(listed, known) << "the README's keys and the keys this test checks differ";

  for (const auto& [key, c] : cases) {
    SCOPED_TRACE(key);
    c.arrange();
    // A closed dialog may leave no window active, as a window manager would not.
    form().activateWindow();
    // This needs a visible window, which is another reason why Ctrl+Q, which hides it, comes last.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    // Counted after arrange and just before the key, so that only messages the key itself brings
    // up are compared.
    const std::size_t shown = messages().size();
    Press(key);
    c.expect();
    // These five keys may report through a message box, and their cases look at the text. For the
    // others an added message means an unexpected question or error, and the whole list is
    // printed.
    if (key != "F7" && key != "Ctrl+S" && key != "Ctrl+Shift+S" && key != "Ctrl+Shift+H" &&
        key != "Ctrl+Shift+V") {
      EXPECT_EQ(messages().size(), shown) << ::testing::PrintToString(messages());
    }
  }
}
