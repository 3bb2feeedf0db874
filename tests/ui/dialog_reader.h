#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <map>
#include <string>
#include <vector>

class QWidget;

// Reading what the personal information dialog and the About window show, for
// the start-up and dialog tests.

// The dialog's eight text boxes, in the order it fills them.
inline constexpr const char* kFieldNames[] = {"T_Name", "T_Mail",    "T_Lang",     "T_TeamMail",
                                              "T_Mime", "T_Content", "T_Encoding", "T_Charset"};

// Field texts by field name, as UTF-8 so that a failure prints them legibly.
using Fields = std::map<std::string, std::string>;

// The fields as the default settings fill them.
Fields DefaultFields();

// The ten lines the dialog's Save writes for `fields`, in the file's own order.
std::string SettingsFile(const Fields& fields, const std::string& right_to_left);

// What a dialog showed while it was open.
struct DialogSeen {
  int times = 0;
  QString name;
  QString title;
  Fields fields;
  bool right_to_left = false;
  bool modal = false;
  bool active_modal = false;
  bool main_window_visible = true;  // set by the test that wants it
  Qt::WindowFlags flags;
  QSize size;
  QSize minimum;
  QSize maximum;
  QPoint centre;
  std::map<std::string, int> max_lengths;
  QString label3;
  QString button;
  // The control that has the focus.
  std::string focus;
};

// Records in `seen` what `dialog` shows now, and counts one more look.
void ReadDialog(QWidget* dialog, DialogSeen& seen);

// The object names of the controls of `window` that take the focus by Tab, in
// the order Tab walks them, from the one named `first` round to the one before
// it. Disabled controls are listed too, where the design puts them; empty
// when `first` takes no focus by Tab.
std::vector<std::string> TabOrder(QWidget* window, const char* first);
