/*
 * Turns live Qt windows into plain values that tests can compare, and builds the settings text
 * expected on disk. ReadDialog must run while the window is open, since it copies widget state
 * into the caller's record, and TabOrder likewise walks live widgets.
 */
#include "tests/ui/dialog_reader.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

Fields DefaultFields() {
  return {{"T_Name", "UnKnown"},     {"T_Mail", "UnKnown"},  {"T_Lang", "UnKnown"},
          {"T_TeamMail", "UnKnown"}, {"T_Mime", "1.0"},      {"T_Content", "text/plain"},
          {"T_Encoding", "8bit"},    {"T_Charset", "CP1256"}};
}

std::string SettingsFile(const Fields& f, const std::string& right_to_left) {
  // Uses at(), so a map lacking one of the eight names throws instead of writing an empty value.
  auto v = [&f](const char* name) { return f.at(name); };
  return "# Translation configuration File\r\nName=" + v("T_Name") + "\r\nEMail=" + v("T_Mail") +
         "\r\nLanguage=" + v("T_Lang") + "\r\nTeam Mail=" + v("T_TeamMail") +
         "\r\nMime Type=" + v("T_Mime") + "\r\nContent Type=" + v("T_Content") +
         "\r\nContent Encoding=" + v("T_Encoding") + "\r\nCharset=" + v("T_Charset") +
         "\r\nRight To Left=" + right_to_left + "\r\n";
}

void ReadDialog(QWidget* dialog, DialogSeen& seen) {
  ++seen.times;
  seen.name = dialog->objectName();
  seen.title = dialog->windowTitle();
  seen.modal = dialog->isModal();
  seen.active_modal = QApplication::activeModalWidget() == dialog;
  seen.flags = dialog->windowFlags();
  seen.size = dialog->size();
  seen.minimum = dialog->minimumSize();
  seen.maximum = dialog->maximumSize();
  seen.centre = dialog->frameGeometry().center();
  for (const char* name : kFieldNames) {
    // A control the window lacks is skipped, leaving its entry in `seen` as it was, so one reader
    // serves windows with different controls.
    if (auto* field = dialog->findChild<QLineEdit*>(name)) {
      seen.fields[name] = field->text().toStdString();
      seen.max_lengths[name] = field->maxLength();
    }
  }
  if (auto* box = dialog->findChild<QCheckBox*>("C_RTL")) seen.right_to_left = box->isChecked();
  if (auto* label = dialog->findChild<QLabel*>("Label3")) seen.label3 = label->text();
  if (auto* button = dialog->findChild<QPushButton*>("Command2")) seen.button = button->text();
  // Asks the dialog, not the application, so the answer doesn't depend on the window being active.
  QWidget* focus = dialog->focusWidget();
  seen.focus = focus ? focus->objectName().toStdString() : std::string();
}

std::vector<std::string> TabOrder(QWidget* window, const char* first) {
  std::vector<std::string> order;
  // The focus chain is a ring, so coming back to `window` ends the walk.
  for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && w->window() == window && !w->isHidden())
      order.push_back(w->objectName().toStdString());
  const auto start = std::find(order.begin(), order.end(), first);
  if (start == order.end()) return {};
  // Chain order depends on where the walk began; rotating makes {A, B, C} with `first` B into {B,
  // C, A}.
  std::rotate(order.begin(), start, order.end());
  return order;
}
