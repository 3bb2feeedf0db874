#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "3_catalog/catalog.h"
#include "tests/catalogs/test_catalogs.h"
#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

const std::string kThree =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: a.c:1\n"
    "msgid \"One\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: a.c:2\n"
    "msgid \"Two\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: a.c:3\n"
    "msgid \"Three\"\n"
    "msgstr \"\"\n";

const std::string kOne =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: other.c:1\n"
    "msgid \"Other\"\n"
    "msgstr \"\"\n";

// True when a window title shows no text: a title bar may be given a space,
// since an empty title is replaced by the program's name.
bool ShowsNothing(const QString& title) { return title.trimmed().isEmpty(); }

// What a real message box showed.
struct BoxSeen {
  int times = 0;
  QString title;
  QString text;
  bool modal = false;
  QMessageBox::Icon icon = QMessageBox::Information;
  bool icon_pixmap = true;
  bool button_icons = true;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
  QMessageBox::StandardButton escape_button = QMessageBox::NoButton;
};

void ReadBox(QMessageBox* box, BoxSeen& seen) {
  ++seen.times;
  seen.title = box->windowTitle();
  seen.text = box->text();
  seen.modal = box->isModal() && QApplication::activeModalWidget() == box;
  seen.icon = box->icon();
  seen.icon_pixmap = !box->iconPixmap().isNull();
  seen.button_icons = false;
  for (QAbstractButton* button : box->buttons())
    if (!button->icon().isNull()) seen.button_icons = true;
  seen.buttons = box->standardButtons();
  seen.default_button = box->standardButton(box->defaultButton());
  seen.escape_button = box->standardButton(qobject_cast<QAbstractButton*>(box->escapeButton()));
}

// The windows' conventions as the user meets them: the real message box and
// file chooser rather than the stand-ins the other tests answer through.
class ConventionsTest : public UiTest {
 protected:
  // Shows boxes and choosers for real from here on.
  void UseRealWindows() {
    SetMessageResponder(nullptr);
    CommonDialog::SetChooser(nullptr);
  }
};

// How the box is left, and what the caller is told.
enum class Leave { kReturn, kEscape, kCloseBox, kYes };

struct BoxCase {
  const char* name;
  MsgButtons buttons;
  Leave leave;
  MsgAnswer answer;
};

// Names the case in test output.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxTest : public ConventionsTest, public ::testing::WithParamInterface<BoxCase> {};

// A modal box with a title that shows nothing and no icon; OK alone; Yes and
// No with No as the default, so that Return or Escape never says Yes; or Yes,
// No and Cancel, where Escape and the close box cancel.
TEST_P(MessageBoxTest, HasNoTitleNoIconAndItsButtons) {
  const BoxCase& c = GetParam();
  UseRealWindows();
  BoxSeen seen;
  OnNextDialog([&seen, &c](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr) << dialog->metaObject()->className();
    ReadBox(box, seen);
    switch (c.leave) {
      case Leave::kReturn:
      case Leave::kEscape: {
        QKeyEvent press(QEvent::KeyPress,
                        c.leave == Leave::kReturn ? Qt::Key_Return : Qt::Key_Escape,
                        Qt::NoModifier);
        QApplication::sendEvent(box, &press);
        break;
      }
      case Leave::kCloseBox:
        box->close();
        break;
      case Leave::kYes:
        box->button(QMessageBox::Yes)->click();
        break;
    }
  });
  const MsgAnswer answer = ShowMessage(nullptr, "line one\r\nline two", c.buttons);
  ASSERT_EQ(seen.times, 1);
  EXPECT_EQ(answer, c.answer);
  EXPECT_TRUE(ShowsNothing(seen.title)) << "[" << seen.title.toStdString() << "]";
  EXPECT_EQ(seen.text, "line one\nline two");
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_FALSE(seen.icon_pixmap);
  EXPECT_FALSE(seen.button_icons) << "not even on its buttons";
  switch (c.buttons) {
    case MsgButtons::kOk:
      EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
      EXPECT_EQ(seen.default_button, QMessageBox::Ok);
      break;
    case MsgButtons::kYesNo:
      EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
      EXPECT_EQ(seen.default_button, QMessageBox::No);
      EXPECT_EQ(seen.escape_button, QMessageBox::No);
      break;
    case MsgButtons::kYesNoCancel:
      EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      EXPECT_EQ(seen.default_button, QMessageBox::Yes);
      EXPECT_EQ(seen.escape_button, QMessageBox::Cancel);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Conventions, MessageBoxTest,
    ::testing::Values(
        BoxCase{"OkByReturn", MsgButtons::kOk, Leave::kReturn, MsgAnswer::kOk},
        BoxCase{"OkByEscape", MsgButtons::kOk, Leave::kEscape, MsgAnswer::kOk},
        BoxCase{"OkByCloseBox", MsgButtons::kOk, Leave::kCloseBox, MsgAnswer::kOk},
        BoxCase{"YesNoByReturn", MsgButtons::kYesNo, Leave::kReturn, MsgAnswer::kNo},
        BoxCase{"YesNoByEscape", MsgButtons::kYesNo, Leave::kEscape, MsgAnswer::kNo},
        BoxCase{"YesNoByCloseBox", MsgButtons::kYesNo, Leave::kCloseBox, MsgAnswer::kNo},
        BoxCase{"YesNoByYes", MsgButtons::kYesNo, Leave::kYes, MsgAnswer::kYes},
        BoxCase{"YesNoCancelByReturn", MsgButtons::kYesNoCancel, Leave::kReturn, MsgAnswer::kYes},
        BoxCase{"YesNoCancelByEscape", MsgButtons::kYesNoCancel, Leave::kEscape,
                MsgAnswer::kCancel},
        BoxCase{"YesNoCancelByCloseBox", MsgButtons::kYesNoCancel, Leave::kCloseBox,
                MsgAnswer::kCancel}),
    [](const auto& info) { return std::string(info.param.name); });

// The File commands' own boxes are the real ones too: the overwrite question
// answered by Return keeps the file, then Yes replaces it.
TEST_F(ConventionsTest, TheOverwriteQuestionDefaultsToNo) {
  WriteSettings();
  const std::string catalog = dir().File("three.po");
  const std::string existing = dir().File("existing.po");
  WriteBytes(catalog, kThree);
  WriteBytes(existing, kOne);
  Start();
  OpenFile(catalog);
  ASSERT_EQ(form().catalog().PoPath, catalog);
  SetMessageResponder(nullptr);

  for (Leave leave : {Leave::kReturn, Leave::kYes}) {
    std::vector<BoxSeen> boxes(2);
    OnNextDialog([&boxes, leave](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      ReadBox(box, boxes[0]);
      if (leave == Leave::kYes) {
        // The report of the save follows; it is dismissed in turn.
        OnNextDialog([&boxes](QWidget* next) {
          if (auto* report = qobject_cast<QMessageBox*>(next)) ReadBox(report, boxes[1]);
          next->close();
        });
        box->button(QMessageBox::Yes)->click();
      } else {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
      }
    });
    Choose(existing);
    Trigger("mnu_saveas");
    ASSERT_EQ(boxes[0].times, 1);
    EXPECT_EQ(boxes[0].text, "File already exists overwrite?");
    EXPECT_EQ(boxes[0].default_button, QMessageBox::No);
    if (leave == Leave::kReturn) {
      EXPECT_EQ(ReadBytes(existing), kOne) << "Return answers No";
      EXPECT_EQ(form().catalog().PoPath, catalog);
      EXPECT_EQ(boxes[1].times, 0);
    } else {
      EXPECT_NE(ReadBytes(existing).find("msgid \"Three\""), std::string::npos) << "replaced";
      EXPECT_EQ(form().catalog().PoPath, existing);
      ASSERT_EQ(boxes[1].times, 1);
      EXPECT_EQ(boxes[1].text, "file saved successfully");
      EXPECT_EQ(boxes[1].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
  }
}

// What the real file chooser was set to.
struct ChooserSeen {
  int times = 0;
  QString title;
  QStringList filters;
  QString directory;
  QFileDialog::AcceptMode accept_mode = QFileDialog::AcceptOpen;
  QFileDialog::FileMode file_mode = QFileDialog::Directory;
  bool confirms_overwrite = true;
  int own_questions = 0;  // message boxes of the chooser's own
};

void ReadChooser(QFileDialog* chooser, ChooserSeen& seen) {
  ++seen.times;
  seen.title = chooser->windowTitle();
  seen.filters = chooser->nameFilters();
  seen.directory = chooser->directory().absolutePath();
  seen.accept_mode = chooser->acceptMode();
  seen.file_mode = chooser->fileMode();
  seen.confirms_overwrite = !chooser->testOption(QFileDialog::DontConfirmOverwrite);
}

const QStringList kFilters = {"PO file (*.po)", "POT File (*.pot)", "All Files (*)"};

// Open: titled "Open File", the three filters, for an existing file, in the
// working folder until a catalog is in force and in that catalog's folder
// from then on; cancelling changes nothing and shows nothing.
TEST_F(ConventionsTest, OpenChoosesAnExistingFileFromTheCatalogsFolder) {
  WriteSettings();
  std::filesystem::create_directory(dir().File("sub"));
  const std::string catalog = dir().File("sub/three.po");
  WriteBytes(catalog, kThree);
  Start();
  UseRealWindows();
  ChooserSeen seen;
  auto look = [&seen](QWidget* dialog) {
    auto* chooser = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(chooser, nullptr) << dialog->metaObject()->className();
    ReadChooser(chooser, seen);
    chooser->reject();
  };
  OnNextDialog(look);
  Trigger("mnu_Open");
  ASSERT_EQ(seen.times, 1);
  EXPECT_EQ(seen.title, "Open File");
  EXPECT_EQ(seen.filters, kFilters);
  EXPECT_EQ(seen.directory, QDir(QString::fromStdString(dir().File(""))).absolutePath());
  EXPECT_EQ(seen.accept_mode, QFileDialog::AcceptOpen);
  EXPECT_EQ(seen.file_mode, QFileDialog::ExistingFile);
  EXPECT_TRUE(form().catalog().PoPath.empty());
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  ASSERT_TRUE(form().OpenCatalog(QString::fromStdString(catalog)));
  OnNextDialog(look);
  Trigger("mnu_Open");
  ASSERT_EQ(seen.times, 2);
  EXPECT_EQ(seen.directory, QDir(QString::fromStdString(dir().File("sub"))).absolutePath());
  EXPECT_EQ(form().catalog().PoPath, catalog);
}

// Save As: titled "Save As", the same filters, in the catalog's folder, for
// a name to save under, and no overwrite question of its own: choosing an
// existing file goes straight to the command's question.
TEST_F(ConventionsTest, SaveAsLeavesTheOverwriteQuestionToTheCommand) {
  WriteSettings();
  std::filesystem::create_directory(dir().File("sub"));
  const std::string catalog = dir().File("sub/three.po");
  const std::string existing = dir().File("existing.po");
  WriteBytes(catalog, kThree);
  WriteBytes(existing, kOne);
  Start();
  OpenFile(catalog);
  CommonDialog::SetChooser(nullptr);  // the message boxes stay answered: No
  ChooserSeen seen;
  OnNextDialog([&seen, &existing](QWidget* dialog) {
    auto* chooser = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(chooser, nullptr) << dialog->metaObject()->className();
    ReadChooser(chooser, seen);
    // A question of the chooser's own would be a modal box over it.
    OnNextDialog([&seen](QWidget* question) {
      ++seen.own_questions;
      question->close();
    });
    chooser->selectFile(QString::fromStdString(existing));
    static_cast<QDialog*>(chooser)->accept();
  });
  Trigger("mnu_saveas");
  ASSERT_EQ(seen.times, 1);
  EXPECT_EQ(seen.title, "Save As");
  EXPECT_EQ(seen.filters, kFilters);
  EXPECT_EQ(seen.directory, QDir(QString::fromStdString(dir().File("sub"))).absolutePath());
  EXPECT_EQ(seen.accept_mode, QFileDialog::AcceptSave);
  EXPECT_FALSE(seen.confirms_overwrite);
  EXPECT_EQ(seen.own_questions, 0);
  EXPECT_EQ(messages(), std::vector<QString>{"File already exists overwrite?"});
  EXPECT_EQ(ReadBytes(existing), kOne);
}

// A chosen name is empty only when it holds nothing but spaces; any other name
// is used as given, its spaces and tabs included.
struct NameCase {
  const char* name;
  const char* command;
  std::string chosen;
  std::vector<QString> messages;
  std::string path_after;  // the current file afterwards
};

// Names the case in test output.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class FileNameTest : public ConventionsTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNameTest, IsUsedUntrimmed) {
  const NameCase& c = GetParam();
  WriteSettings();
  WriteBytes(dir().File("x.po"), kOne);
  WriteBytes(dir().File(" x.po "), kThree);
  WriteBytes(dir().File("start.po"), kOne);
  Start();
  OpenFile("start.po");
  ASSERT_EQ(form().catalog().PoPath, "start.po");
  Choose(c.chosen);
  Trigger(c.command);
  EXPECT_EQ(messages(), c.messages);
  EXPECT_EQ(form().catalog().PoPath, c.path_after);
}

INSTANTIATE_TEST_SUITE_P(
    Conventions, FileNameTest,
    ::testing::Values(
        NameCase{"OpenSpacesOnly", "mnu_Open", "   ", {}, "start.po"},
        NameCase{"OpenTab", "mnu_Open", "\t", {"File not found"}, "\t"},
        NameCase{"OpenNewLine", "mnu_Open", "\n", {"File not found"}, "\n"},
        NameCase{"OpenNoBreakSpace", "mnu_Open", "\xC2\xA0", {"File not found"}, "\xC2\xA0"},
        NameCase{"OpenLeadingAndTrailingSpaces", "mnu_Open", " x.po ", {}, " x.po "},
        NameCase{"OpenLeadingSpaceOnly", "mnu_Open", " x.po", {"File not found"}, " x.po"},
        NameCase{"SaveAsSpacesOnly", "mnu_saveas", "  ", {}, "start.po"},
        NameCase{"SaveAsTab", "mnu_saveas", "\t", {"file saved successfully"}, "\t"},
        NameCase{
            "SaveAsSpacedName", "mnu_saveas", " y.po ", {"file saved successfully"}, " y.po "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConventionsTest, ASpacedNameOpensThatFileAndSavesBackToIt) {
  WriteSettings();
  WriteBytes(dir().File("x.po"), kOne);
  WriteBytes(dir().File(" x.po "), kThree);
  Start();
  OpenFile(" x.po ");
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(RowCount(), 3);
  EXPECT_EQ(Text1(), "One");
  TypeTranslation("Un");
  Click("Command2");
  Trigger("mnu_save");
  EXPECT_EQ(messages(), std::vector<QString>{"file saved successfully"});
  EXPECT_NE(ReadBytes(dir().File(" x.po ")), kThree);
  EXPECT_EQ(ReadBytes(dir().File("x.po")), kOne);
}

// A catalog that fills every slot is listed and reported, and the navigation
// buttons work on it, though none were enabled before.
TEST_F(ConventionsTest, NavigationIsEnabledAfterOpeningALargeCatalog) {
  WriteSettings();
  Start();
  for (const char* name : {"BFirst", "BPrev", "BNext", "BLast"})
    ASSERT_FALSE(Find<QPushButton>(name)->isEnabled()) << name;
  WriteBytes(dir().File("full.po"), ManyEntries(3000));
  OpenFile("full.po");
  EXPECT_EQ(messages(), std::vector<QString>{});
  EXPECT_EQ(RowCount(), 3000);
  for (const char* name : {"BFirst", "BPrev", "BNext", "BLast"})
    EXPECT_TRUE(Find<QPushButton>(name)->isEnabled()) << name;
  Click("BLast");
  EXPECT_EQ(CurrentRow(), 2999);
  EXPECT_EQ(Text1(), "id 2999");
}

}  // namespace
