#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "5_ui/common_dialog.h"
#include "5_ui/form1.h"
#include "5_ui/message_box.h"
#include "tests/test_support.h"

// Shows a QString as text in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

// The msgstr of the entry whose msgid is `msgid` (both UTF-8) in the catalog
// at `path`, as polib reads it, in UTF-8.
std::string PolibMsgstr(const std::string& path, const std::string& msgid);

// How a test closes a dialog: kSave clicks Command1 ("Save"), kCancel clicks
// Command2 ("Cancel", or About's "Close"), kCloseBox uses the close box.
enum class Close { kSave, kCancel, kCloseBox };
inline void PrintTo(Close how, std::ostream* os) {
  const char* names[] = {"save", "cancel", "close box"};
  *os << names[static_cast<int>(how)];
}
void CloseDialog(QWidget* dialog, Close how);

// Drives the windows as a user would, under the offscreen platform: every
// test runs in a fresh working folder (where "Trans.cfg" lives), message boxes
// are answered from a queue and recorded, and file choosers return queued
// paths. Modal dialogs are driven with RunWhenModal.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The folder the program runs in.
  TempDir& dir() { return *dir_; }
  // Writes a settings file whose Right To Left value is `right_to_left`.
  void WriteSettings(const std::string& language = "Arabic", const std::string& charset = "CP1256",
                     const std::string& right_to_left = "True");

  // Starts the program exactly as main does, up to the event loop, with
  // `arguments` after the program's name on its command line.
  Form1& Start(const QStringList& arguments = {});
  // What start-up printed to stderr.
  const std::string& start_errors() const { return start_errors_; }
  Form1& form() { return *form_; }

  // The next message boxes' answers (when the queue is empty: kNo for Yes and
  // No, kCancel for Yes, No and Cancel, otherwise kOk).
  void Answer(MsgAnswer answer) { answers_.push_back(answer); }
  // The prompts shown so far, oldest first.
  const std::vector<QString>& messages() const { return messages_; }
  // The cause line of each of them, empty for a message without one.
  const std::vector<QString>& causes() const { return causes_; }
  // The next file choosers' choices ("" cancels).
  void Choose(const std::string& path) { choices_.push_back(QString::fromStdString(path)); }

  // Runs `action` on the next modal dialog once it is showing.
  static void RunWhenModal(std::function<void(QWidget* dialog)> action);
  // As RunWhenModal; should the action leave the dialog open, it is closed
  // and the test fails instead of hanging.
  static void OnNextDialog(std::function<void(QWidget* dialog)> action);

  // Finds a child of the main window by its object name; fails when missing.
  template <typename T>
  T* Find(const char* name) {
    T* widget = form_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Triggers the menu item named `name`.
  void Trigger(const char* name);
  // Clicks the button named `name`.
  void Click(const char* name);
  // A press and release of the left button on row `row` of the list, as a
  // user's click.
  void ClickRow(int row);

  // The entry list LMod: its rows, what each row holds for `role`, and its
  // current row (-1 when none).
  QListView* List() { return Find<QListView>("LMod"); }
  int RowCount() { return List()->model()->rowCount(); }
  QVariant RowData(int row, int role) { return List()->model()->index(row, 0).data(role); }
  QString RowText(int row) { return RowData(row, Qt::DisplayRole).toString(); }
  int CurrentRow() { return List()->currentIndex().row(); }
  // Makes `row` the list's current row, as a call on the list does.
  void SetCurrentRow(int row) { List()->setCurrentIndex(List()->model()->index(row, 0)); }

  // Opens `path` through File > Open; fails the test when Open stops before
  // its chooser (a question of its own answered Cancel).
  void OpenFile(const std::string& path);
  // What the translation box holds, its lines joined by CR LF.
  QString Text2() { return Find<QPlainTextEdit>("Text2")->toPlainText().replace("\n", "\r\n"); }
  QString Text1() { return Find<QPlainTextEdit>("Text1")->toPlainText().replace("\n", "\r\n"); }
  void TypeTranslation(const QString& text);

 private:
  std::unique_ptr<TempDir> dir_;
  std::filesystem::path old_cwd_;
  std::unique_ptr<Form1> form_;
  std::deque<MsgAnswer> answers_;
  std::vector<QString> messages_;
  std::vector<QString> causes_;
  std::deque<QString> choices_;
  std::string start_errors_;
};
