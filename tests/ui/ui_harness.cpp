/*
 * Runs Form1 inside a temporary working folder, with responders standing in for message boxes and
 * file choosers. A test queues its answers and paths first, then triggers a command, then reads
 * the prompts that were recorded. SetUp installs the responders, Start builds the window, and
 * TearDown takes both away again. Modal dialogs block the code that opens them, so they are driven
 * by timers that fire in the event loop.
 */
#include "tests/ui/ui_harness.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <sstream>

#include "5_ui/desktop_start.h"
#include "tests/test_support.h"

namespace {

// Bumped at the end of every test, so that a wait left over from one test
// never acts on the next test's dialogs.
int test_generation = 0;

// Looks again every 5 ms until a modal widget is active, then runs the action once and stops. The
// timers also fire in the dialog's nested event loop, which is where the action runs. If no dialog
// appears, the polling ends when TearDown changes the generation.
void PollForModal(std::function<void(QWidget*)> action, int generation) {
  if (generation != test_generation) return;
  if (QWidget* modal = QApplication::activeModalWidget()) {
    action(modal);
    return;
  }
  QTimer::singleShot(5, [action, generation] { PollForModal(action, generation); });
}

}  // namespace

// Path and msgid travel as process arguments, so they need no quoting in the script. A msgid that
// polib does not find makes the script raise, which shows up as a failed exit code with the
// traceback.
std::string PolibMsgstr(const std::string& path, const std::string& msgid) {
  QProcess python;
  python.start(QStringLiteral(TRANSLATE_ORACLE_PYTHON),
               {"-c",
                "import polib, sys\n"
                "entry = polib.pofile(sys.argv[1]).find(sys.argv[2])\n"
                "sys.stdout.buffer.write(entry.msgstr.encode('utf-8'))\n",
                QString::fromStdString(path), QString::fromStdString(msgid)});
  python.waitForFinished(20000);
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return python.readAllStandardOutput().toStdString();
}

// The close box leaves the button null and so ends in close(), as does a dialog that lacks the
// named button.
void CloseDialog(QWidget* dialog, Close how) {
  QPushButton* button = nullptr;
  if (how != Close::kCloseBox)
    button = dialog->findChild<QPushButton*>(how == Close::kSave ? "Command1" : "Command2");
  if (button)
    button->click();
  else
    dialog->close();
}

void UiTest::SetUp() {
  // A test may set up afresh within itself; nothing of the last run is kept.
  answers_.clear();
  messages_.clear();
  causes_.clear();
  choices_.clear();
  dir_ = std::make_unique<TempDir>();
  old_cwd_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_->path());
  // Prompts are recorded before they are answered. An answer is taken from the queue for each
  // message, even one with only an OK button, so answers must be queued in the order the messages
  // appear.
  SetCauseResponder([this](const QString& prompt, const QString& cause, MsgButtons buttons) {
    messages_.push_back(prompt);
    causes_.push_back(cause);
    MsgAnswer answer = buttons == MsgButtons::kYesNo         ? MsgAnswer::kNo
                       : buttons == MsgButtons::kYesNoCancel ? MsgAnswer::kCancel
                                                             : MsgAnswer::kOk;
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
    return answer;
  });
  CommonDialog::SetChooser([this](CommonDialog::Mode, const QString&) {
    if (choices_.empty()) return QString();
    QString choice = choices_.front();
    choices_.pop_front();
    return choice;
  });
}

// The generation changes first, to stop polls still waiting. The window goes while its responders
// and folder still exist, and the process leaves the folder before dir_ is released. The
// responders capture this fixture, so they must not outlive it.
void UiTest::TearDown() {
  ++test_generation;
  form_.reset();
  SetMessageResponder(nullptr);
  CommonDialog::SetChooser(nullptr);
  std::filesystem::current_path(old_cwd_);
  dir_.reset();
}

void UiTest::WriteSettings(const std::string& language, const std::string& charset,
                           const std::string& right_to_left) {
  WriteBytes(dir_->File("Trans.cfg"),
             "# Translation configuration File\r\nName=Tester\r\nLanguage=" + language +
                 "\r\nCharset=" + charset + "\r\nRight To Left=" + right_to_left + "\r\n");
}

Form1& UiTest::Start(const QStringList& arguments) {
  // main reads the catalog it can tell from the command line while the
  // window is built.
  std::vector<QByteArray> local = {QByteArrayLiteral("translate")};
  for (const QString& argument : arguments) local.push_back(QFile::encodeName(argument));
  // The pointers lead into the arrays held by local, so local is filled completely before they are
  // taken. The closing null is not part of the count passed on.
  std::vector<char*> argv;
  for (QByteArray& argument : local) argv.push_back(argument.data());
  argv.push_back(nullptr);
  CatalogRead read(CatalogToReadAtStart(static_cast<int>(local.size()), argv.data(), {}));
  // On a second Start within one test, the new window is built before the assignment destroys the
  // old one.
  form_ = std::make_unique<Form1>();
  std::ostringstream errors;
  StartEditor(*form_, arguments, errors, &read);
  start_errors_ = errors.str();
  QApplication::processEvents();
  return *form_;
}

// Call this before the statement that opens the dialog, since that statement does not return until
// the dialog closes.
void UiTest::RunWhenModal(std::function<void(QWidget* dialog)> action) {
  const int generation = test_generation;
  QTimer::singleShot(0, [action, generation] { PollForModal(action, generation); });
}

void UiTest::OnNextDialog(std::function<void(QWidget* dialog)> action) {
  RunWhenModal([action](QWidget* dialog) {
    // Becomes null if the dialog is destroyed, so the delayed check does not touch a dead widget.
    QPointer<QWidget> guard(dialog);
    action(dialog);
    QTimer::singleShot(3000, [guard] {
      if (guard && guard->isVisible()) {
        ADD_FAILURE() << guard->objectName().toStdString() << " did not close";
        if (auto* modal = qobject_cast<QDialog*>(guard.data())) modal->reject();
      }
    });
  });
}

void UiTest::Trigger(const char* name) {
  QAction* action = form_->findChild<QAction*>(QString::fromLatin1(name));
  ASSERT_NE(action, nullptr) << name;
  action->trigger();
}

void UiTest::Click(const char* name) {
  QPushButton* button = Find<QPushButton>(name);
  ASSERT_NE(button, nullptr);
  button->click();
}

void UiTest::ClickRow(int row) {
  QListView* list = List();
  QWidget* viewport = list->viewport();
  const QPointF at = list->visualRect(list->model()->index(row, 0)).center();
  const QPointF global = viewport->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(viewport, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(viewport, &release);
}

void UiTest::OpenFile(const std::string& path) {
  // Emptying the queue first means that a path still in it after Trigger can only be this one,
  // left because the chooser never ran.
  choices_.clear();
  Choose(path);
  Trigger("mnu_Open");
  // A question answered Cancel ends Open before its chooser; a test that
  // means that drives the menu itself.
  EXPECT_TRUE(choices_.empty()) << "File > Open stopped before choosing " << path;
  choices_.clear();
}

void UiTest::TypeTranslation(const QString& text) {
  QString lines = text;
  // setPlainText resets the box's undo history, so a test of undoing typed text has to send keys
  // instead.
  Find<QPlainTextEdit>("Text2")->setPlainText(lines.replace("\r\n", "\n"));
}
