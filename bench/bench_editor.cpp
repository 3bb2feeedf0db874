/*
 * Brings up the main window for a benchmark, with its environment, settings file, working folder
 * and dialog answers all in place before the form is constructed.
 */
#include "bench/bench_editor.h"

#include <QApplication>
#include <filesystem>

#include "5_ui/common_dialog.h"
#include "bench/bench_catalogs.h"
#include "bench/bench_home.h"

std::unique_ptr<Form1> StartBenchEditor(std::function<QString()> choose, MsgAnswer answer) {
  // The window's memory, journal and dictionaries stay out of the user's home,
  // whichever benchmark starts it.
  IsolateBenchHome();
  const std::string config =
      WriteBenchFile("Trans.cfg",
                     "# Translation configuration File\r\nLanguage=Arabic\r\nCharset=UTF-8\r\n"
                     "Right To Left=True\r\n");
  std::filesystem::current_path(std::filesystem::path(config).parent_path());
  // Set before Load(), so that a message box or file chooser raised while loading is answered
  // instead of waiting for a user.
  SetMessageResponder([answer](const QString&, MsgButtons) { return answer; });
  CommonDialog::SetChooser(
      [choose = std::move(choose)](CommonDialog::Mode, const QString&) { return choose(); });
  auto form = std::make_unique<Form1>();
  form->Load();
  form->show();
  // Handles the events that show() queued, so they don't count in the caller's first measurement.
  QApplication::processEvents();
  return form;
}
