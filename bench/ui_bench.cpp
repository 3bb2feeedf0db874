// The editor as a translator meets it, under the offscreen platform: File >
// Open on a catalog of 2000 entries until entry 0 is shown, a move to the next
// entry, and the peak memory with that catalog open.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/bench_catalogs.h"
#include "bench/bench_editor.h"
#include "bench/long_lines_bench.h"
#include "ui/common_dialog.h"
#include "ui/form1.h"
#include "ui/message_box.h"

namespace {

// The largest catalog whose entries all fit the list with a slot to spare, so
// that Open ends by showing entry 0.
constexpr int kEntries = 2000;

struct Editor {
  std::string catalog_path;
  std::unique_ptr<Form1> form;
};

Editor& TheEditor() {
  static Editor editor = [] {
    Editor e;
    e.catalog_path = WriteBenchFile("ui.po", GeneratedCatalog(kEntries));
    const QString path = QString::fromStdString(e.catalog_path);
    e.form = StartBenchEditor([path] { return path; }, MsgAnswer::kOk);
    return e;
  }();
  return editor;
}

void OpenUntilEntryZeroIsShown(benchmark::State& state) {
  Editor& e = TheEditor();
  auto* open = e.form->findChild<QAction*>("mnu_Open");
  auto* text1 = e.form->findChild<QPlainTextEdit*>("Text1");
  for (auto _ : state) {
    open->trigger();
    QApplication::processEvents();
    if (text1->toPlainText().isEmpty()) state.SkipWithError("entry 0 was not shown");
  }
}
BENCHMARK(OpenUntilEntryZeroIsShown)->Unit(benchmark::kMillisecond);

// As many entries in an Arabic catalog whose header gives the six-form rule,
// one in five of them plural with all six forms, entry 0 among them: Open
// reads the forms, checks the rule and counts the states by every form.
std::string PluralCatalog() {
  std::string text =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Plural-Forms: nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && "
      "n%100<=10 ? 3 : n%100>=11 ? 4 : 5;\\n\"\n";
  for (int i = 0; i < kEntries; ++i) {
    const std::string n = std::to_string(i);
    text += "\n#: src/module" + n + ".c:" + n + "\n#, c-format\nmsgid \"" + std::string(40, 'a') +
            " %d " + n + "\"\n";
    if (i % 5 != 0) {
      text += "msgstr \"" + std::string(40, 'c') + " %d\"\n";
      continue;
    }
    text += "msgid_plural \"" + std::string(40, 'b') + " %d\"\n";
    for (int form = 0; form < 6; ++form)
      text += "msgstr[" + std::to_string(form) + "] \"" + std::string(40, 'c') + " %d\"\n";
  }
  return text;
}

void OpenPluralUntilEntryZeroIsShown(benchmark::State& state) {
  Editor& e = TheEditor();
  const QString path = QString::fromStdString(WriteBenchFile("plural.po", PluralCatalog()));
  CommonDialog::SetChooser([path](CommonDialog::Mode, const QString&) { return path; });
  auto* open = e.form->findChild<QAction*>("mnu_Open");
  auto* tabs = e.form->findChild<QTabBar*>("TPlural");
  for (auto _ : state) {
    open->trigger();
    QApplication::processEvents();
    if (tabs->count() != 6) state.SkipWithError("entry 0 was not shown with its six forms");
  }
  const QString plain = QString::fromStdString(e.catalog_path);
  CommonDialog::SetChooser([plain](CommonDialog::Mode, const QString&) { return plain; });
}
BENCHMARK(OpenPluralUntilEntryZeroIsShown)->Unit(benchmark::kMillisecond);

void MoveToTheNextEntry(benchmark::State& state) {
  Editor& e = TheEditor();
  auto* next = e.form->findChild<QPushButton*>("BNext");
  auto* first = e.form->findChild<QPushButton*>("BFirst");
  first->click();
  int moves = 0;
  for (auto _ : state) {
    next->click();
    QApplication::processEvents();
    if (++moves == kEntries - 1) {
      state.PauseTiming();
      first->click();
      moves = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(MoveToTheNextEntry)->Unit(benchmark::kMillisecond);

class TargetReporter : public benchmark::ConsoleReporter {
 public:
  TargetReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      ms_[run.benchmark_name()] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000;
      // The long-line benchmarks that follow open far larger catalogs.
      if (run.benchmark_name() == "MoveToTheNextEntry") {
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        peak_mb_ = usage.ru_maxrss / 1024.0;
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto line = [](const char* what, double value, double target, const char* unit) {
      std::printf("%-36s %9.2f %s   target < %.0f %s  %s\n", what, value, unit, target, unit,
                  value < target ? "met" : "MISSED");
    };
    std::printf("\n");
    line("Open until entry 0 is shown", ms_["OpenUntilEntryZeroIsShown"], 50, "ms");
    line("Open with plural forms, entry 0 shown", ms_["OpenPluralUntilEntryZeroIsShown"], 30, "ms");
    line("Move to the next entry", ms_["MoveToTheNextEntry"], 5, "ms");
    line("Peak memory with the catalog open", peak_mb_, 40, "MB");
    PrintLongLineGoals(ms_);
  }

 private:
  std::map<std::string, double> ms_;
  double peak_mb_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterLongLineBenchmarks();
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  TheEditor().form.reset();
  EndLongLineBenchmarks();
  benchmark::Shutdown();
  return 0;
}
