// Plural entries in the main window: one tab per form in TPlural, the source
// text per tab, storing form by form, the question before a change of form
// drops an edit, and a layout in which every tab can be read.
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <string>

#include "3_catalog/pot_mod.h"
#include "tests/test_support.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/plural_catalog.h"
#include "tests/ui/ui_harness.h"

namespace {

// The same text stands in messages.h; a change of wording has to be made in both.
const QString kUnstored = "This translation was changed but not stored. Store it?";

// Works on the rows of kArabic: row 0 is a plain entry, row 1 has five of the six forms its rule
// asks for, and row 2 has forms 0 and 2 but no form 1.
class PluralWindowTest : public UiTest {
 protected:
  // The settings are written before the window starts, and the catalog before it is opened.
  void StartAndOpen(const std::string& text = kArabic) {
    WriteSettings("Arabic", "UTF-8", "True");
    Start();
    WriteBytes(path(), text);
    OpenFile(path());
  }
  std::string path() { return dir().File("ar.po"); }
  QTabBar* Tabs() { return Find<QTabBar>("TPlural"); }
  void ShowRow(int row) { SetCurrentRow(row); }
  QString U(const char* utf8) { return QString::fromUtf8(utf8); }
};

TEST_F(PluralWindowTest, APluralEntryShowsATabPerFormLabelledByItsNumbers) {
  StartAndOpen();
  EXPECT_FALSE(Tabs()->isVisible()) << "a plain entry has no tabs";
  // Taken while no tabs show, as the measure for the layout with tabs and for the return to a
  // plain entry.
  const QRect plain_box = Find<QPlainTextEdit>("Text2")->geometry();

  ShowRow(1);
  QTabBar* tabs = Tabs();
  ASSERT_TRUE(tabs->isVisible());
  // Each label lists the first numbers the header's rule gives that form, at most five, with an
  // ellipsis if there are more. Form 5 takes what is left, n % 100 of 0, 1 or 2 from 100 on: 100,
  // 101, 102, 200, 201.
  const QStringList labels = {
      "0", "1", "2", U("3, 4, 5, 6, 7…"), U("11, 12, 13, 14, 15…"), U("100, 101, 102, 200, 201…")};
  ASSERT_EQ(tabs->count(), labels.size());
  for (int form = 0; form < tabs->count(); ++form) EXPECT_EQ(tabs->tabText(form), labels[form]);
  EXPECT_EQ(tabs->currentIndex(), 0);

  // The tabs take their room from the top of the box: together they stand
  // where the box stood, inside the frame, and every tab shows whole.
  const QRect box = Find<QPlainTextEdit>("Text2")->geometry();
  EXPECT_EQ(tabs->geometry().top(), plain_box.top());
  // QRect::bottom() is the last row inside the rectangle, so the 1 added means that the box starts
  // right below the tabs, with no gap or overlap.
  EXPECT_EQ(tabs->geometry().bottom() + 1, box.top());
  EXPECT_EQ(box.bottom(), plain_box.bottom());
  EXPECT_EQ(box.left(), plain_box.left());
  EXPECT_EQ(box.width(), plain_box.width());
  EXPECT_TRUE(TabsNotShownWhole(tabs).empty()) << ::testing::PrintToString(TabsNotShownWhole(tabs));
  EXPECT_GE(tabs->font().pointSizeF(), 0.8 * Find<QPlainTextEdit>("Text2")->font().pointSizeF());
  EXPECT_EQ(tabs->layoutDirection(), Qt::LeftToRight) << "numbers read left to right";
  EXPECT_EQ(Find<QPlainTextEdit>("Text2")->layoutDirection(), Qt::RightToLeft);
  const std::vector<std::string> outer = {"Label3", "Label4"};
  EXPECT_TRUE(ControlsOutOfPlace(&form(), outer).empty())
      << ::testing::PrintToString(ControlsOutOfPlace(&form(), outer));

  ShowRow(0);
  EXPECT_FALSE(Tabs()->isVisible());
  EXPECT_EQ(Find<QPlainTextEdit>("Text2")->geometry(), plain_box);
}

TEST_F(PluralWindowTest, EachTabShowsItsFormAndItsSourceText) {
  StartAndOpen();
  ShowRow(1);
  // The catalog has no msgstr[5], yet nplurals=6 gives it a tab, which shows an empty box.
  const char* const forms[] = {"لم يحذف أي ملف", "حذف ملف واحد", "حذف ملفان",
                               "حذفت %d ملفات",  "حذف %d ملفا",  ""};
  for (int form = 0; form < 6; ++form) {
    SCOPED_TRACE(form);
    Tabs()->setCurrentIndex(form);
    // Only form 0 goes with the msgid; the others, form 2 included, show the msgid_plural.
    EXPECT_EQ(Text1(), form == 0 ? "%d file was deleted" : "%d files were deleted");
    EXPECT_EQ(Text2(), U(forms[form]));
  }
  // Nothing was typed, so moving between the tabs asks nothing.
  EXPECT_TRUE(messages().empty());
  // Copy String as it is copies the source text shown with the form.
  Trigger("mnu_copysame");
  EXPECT_EQ(Text2(), "%d files were deleted");
  Click("Command1");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages().back(), " seems working to me ");
}

TEST_F(PluralWindowTest, SaveMessageStoresTheFormShownAndSaveWritesIt) {
  StartAndOpen();
  ShowRow(1);
  // Form 3 replaces a text the file has, form 5 adds one it lacks. Each is stored before the tab
  // changes, so no question comes up.
  Tabs()->setCurrentIndex(3);
  TypeTranslation(U("حذفت %d ملفات!"));
  Click("Command2");
  Tabs()->setCurrentIndex(5);
  TypeTranslation(U("حذف %d ملف"));
  Click("Command2");
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
  EXPECT_EQ(form().catalog().Plurals.Form(1, 3), "حذفت %d ملفات!");

  Trigger("mnu_save");
  std::string expected = kArabic;
  expected.replace(expected.find("حذفت %d ملفات"), std::string("حذفت %d ملفات").size(),
                   "حذفت %d ملفات!");
  // The new form belongs right after msgstr[4]. The comparison is of the whole file, so every
  // other byte must stay as it was.
  const std::string last = "msgstr[4] \"حذف %d ملفا\"\n";
  expected.insert(expected.find(last) + last.size(), "msgstr[5] \"حذف %d ملف\"\n");
  EXPECT_EQ(ReadBytes(path()), expected);
}

TEST_F(PluralWindowTest, ChangingTabsWithAnUnstoredEditAsksFirst) {
  StartAndOpen();
  ShowRow(1);
  struct Case {
    MsgAnswer answer;
    int tab_after;       // the tab shown once the question is answered
    std::string form_0;  // what form 0 then holds
  };
  // The order matters: cancel and no leave form 0 as it was, while yes stores the new text. Were
  // yes to come first, the other cases would find form 0 already changed.
  const Case cases[] = {
      {MsgAnswer::kCancel, 0, "لم يحذف أي ملف"},
      {MsgAnswer::kNo, 2, "لم يحذف أي ملف"},
      {MsgAnswer::kYes, 2, "تغيير"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    Tabs()->setCurrentIndex(0);
    TypeTranslation(U("تغيير"));
    // The list of messages grows over the whole test, so each case counts from here.
    const std::size_t asked = messages().size();
    // The answer has to be ready first, as the question comes up while setCurrentIndex runs.
    Answer(c.answer);
    Tabs()->setCurrentIndex(2);
    ASSERT_EQ(messages().size(), asked + 1);
    EXPECT_EQ(messages().back(), kUnstored);
    EXPECT_EQ(Tabs()->currentIndex(), c.tab_after);
    EXPECT_EQ(form().session().ShownForm(), c.tab_after);
    // After cancel the typed text is still in the box; otherwise the box shows form 2.
    EXPECT_EQ(Text2(), c.tab_after == 0 ? U("تغيير") : U("حذف ملفان"));
    EXPECT_EQ(form().catalog().Plurals.Form(1, 0), c.form_0);
    if (c.answer == MsgAnswer::kCancel) {
      // The edit is still unstored after cancel, so leaving the tab asks again, and no drops it.
      Answer(MsgAnswer::kNo);
      Tabs()->setCurrentIndex(1);  // drop the edit before the next case
    }
  }
}

TEST_F(PluralWindowTest, TheKeysMoveBetweenFormsAndStopAtTheEnds) {
  StartAndOpen();
  ShowRow(1);
  Find<QPlainTextEdit>("Text2")->setFocus();
  auto press = [this](Qt::Key key) { QTest::keyClick(&form(), key, Qt::ControlModifier); };
  // Already at the first form, so the key must not wrap round to the last.
  press(Qt::Key_PageUp);
  EXPECT_EQ(Tabs()->currentIndex(), 0);
  for (int form = 1; form <= 5; ++form) {
    press(Qt::Key_PageDown);
    EXPECT_EQ(Tabs()->currentIndex(), form);
  }
  press(Qt::Key_PageDown);
  EXPECT_EQ(Tabs()->currentIndex(), 5);
  EXPECT_EQ(Text1(), "%d files were deleted");
  press(Qt::Key_PageUp);
  EXPECT_EQ(form().session().ShownForm(), 4);
  ShowRow(0);
  press(Qt::Key_PageDown);
  // A plain entry has no form to move to, so the key does nothing and ShownForm stays unset.
  EXPECT_FALSE(form().session().ShownForm());
  EXPECT_TRUE(messages().empty());
}

TEST_F(PluralWindowTest, AnEntrySavingCannotWriteSaysWhyOnSaveMessage) {
  StartAndOpen();
  ShowRow(2);
  ASSERT_TRUE(Tabs()->isVisible());
  EXPECT_EQ(form().statusBar()->currentMessage(),
            "Kept as it stands in the file: saving will not write it, as its forms are not "
            "numbered 0, 1, 2... in order");
  // The gap in the indices: a tab is there for form 1, but the file has no text for it.
  Tabs()->setCurrentIndex(1);
  EXPECT_EQ(Text2(), "");
  TypeTranslation(U("يومين"));
  Click("Command2");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(messages().back().contains("its forms are not numbered 0, 1, 2... in order"))
      << messages().back().toStdString();
  Trigger("mnu_save");
  // The file keeps the bytes it was opened with; the typed form is not in it.
  EXPECT_EQ(ReadBytes(path()), kArabic);
}

TEST_F(PluralWindowTest, AnAssumedRuleIsNamedInTheStatusBar) {
  std::string text = kArabic;
  const std::size_t field = text.find("\"Plural-Forms");
  // Plural-Forms is the header's last field and spans two lines. The first blank line ends the
  // header, so this erases both lines, and the + 1 takes the second one's line end while keeping
  // the blank line.
  text.erase(field, text.find("\n\n") + 1 - field);
  StartAndOpen(text);
  EXPECT_EQ(form().statusBar()->currentMessage(),
            "Plural-Forms is missing from the header: 5 forms assumed");
  ShowRow(1);
  ASSERT_EQ(Tabs()->count(), 5);
  // Without a rule there are no example numbers to show, so the labels carry the index of the
  // form.
  for (int form = 0; form < 5; ++form)
    EXPECT_EQ(Tabs()->tabText(form), QString("Form %1").arg(form));
}

TEST_F(PluralWindowTest, FindLandsOnTheFormThatHoldsTheText) {
  StartAndOpen();
  struct Case {
    const char* text;
    int row;
    int tab;
  };
  // Where several forms show the text, the first one is chosen: forms 1 to 5 all show the
  // msgid_plural, and the search lands on 1.
  const Case cases[] = {
      {"ملفات", 1, 3},             // only form 3 holds it
      {"were deleted", 1, 1},      // the msgid_plural, shown with form 1
      {"file was deleted", 1, 0},  // the msgid, shown with form 0
      {"يومان", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each search starts from the plain entry, so a hit cannot be left over from the case before.
    ShowRow(0);
    Trigger("mnu_find");
    auto* box = Find<QLineEdit>("T_Find");
    box->setText(U(c.text));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    EXPECT_EQ(CurrentRow(), c.row);
    EXPECT_EQ(Tabs()->currentIndex(), c.tab);
    EXPECT_EQ(form().session().ShownForm(), c.tab);
    EXPECT_TRUE(Text2().contains(U(c.text)) || Text1().contains(U(c.text)));
  }
}

TEST_F(PluralWindowTest, AValidationItemAboutAFormSelectsItsTab) {
  // Without the entry whose gap gettext takes for a syntax error.
  StartAndOpen(kArabic.substr(0, kArabic.find("\n\n#: src/days.c") + 1));
  // Goes back to row 1 itself, because activating an item can follow a move to another row.
  const auto store = [this](int tab, const char* text) {
    ShowRow(1);
    Tabs()->setCurrentIndex(tab);
    TypeTranslation(U(text));
    Click("Command2");
  };
  // The item of `words`, from a fresh Validate Catalog.
  const auto item = [this](const QString& words) -> QListWidgetItem* {
    // Validates on each call. The item returned belongs to the list, so it is used before the next
    // call; without a match the result is null, which callers check.
    Trigger("mnu_validate");
    auto* problems = form().findChild<QListWidget*>("LProblems");
    for (int row = 0; problems && row < problems->count(); ++row)
      if (problems->item(row)->text().contains(words)) return problems->item(row);
    return nullptr;
  };
  const auto activate = [this](QListWidgetItem* chosen, int tab) {
    // Starting on the plain entry, the activation has to change both the row and the tab.
    ShowRow(0);
    emit chosen->listWidget()->itemActivated(chosen);
    EXPECT_EQ(CurrentRow(), 1);
    EXPECT_EQ(Tabs()->currentIndex(), tab);
    EXPECT_EQ(form().session().ShownForm(), tab);
  };

  // All six forms, one ending in a newline where the msgid does not:
  // gettext names msgstr[2].
  store(5, "حذف %d ملف");
  // A backslash and an n, the way the box shows a newline, not a line break.
  store(2, "حذف ملفان\\n");
  QListWidgetItem* ends = item("msgstr[2]");
  ASSERT_NE(ends, nullptr);
  activate(ends, 2);

  // Form 5 empty while the others hold text: gettext lets it through.
  store(2, "حذف ملفان");
  // Form 2 is mended first, so that the empty form is the only problem left in the entry.
  store(5, "");
  QListWidgetItem* empty = item("src/files.c:12: plural form 5 is empty");
  ASSERT_NE(empty, nullptr);
  activate(empty, 5);
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

TEST_F(PluralWindowTest, APluralRowIsTranslatedOnlyWithEveryForm) {
  StartAndOpen();
  // The role after Qt::UserRole holds the row's state as a word.
  auto state = [this](int row) { return RowData(row, Qt::UserRole + 1).toString(); };
  EXPECT_EQ(state(1), "untranslated") << "form 5 is missing";
  EXPECT_EQ(state(2), "kept");
  ShowRow(1);
  Tabs()->setCurrentIndex(5);
  // The other five forms are in the file, so storing this one completes the entry.
  TypeTranslation(U("حذف %d ملف"));
  Click("Command2");
  EXPECT_EQ(state(1), "translated");
}

}  // namespace
