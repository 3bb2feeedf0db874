// The translator's working loop on a catalog of 2000 entries, offscreen: Open
// with the entry states counted until entry 0 is shown, Find Next when the
// only match is the entry before the current one, the next untranslated entry
// when it is that same entry, and Validate Catalog with gettext's msgfmt.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "5_ui/common_dialog.h"
#include "5_ui/form1.h"
#include "5_ui/message_box.h"
#include "bench/bench_catalogs.h"
#include "bench/bench_editor.h"

namespace {

constexpr int kEntries = 2000;
// The one untranslated entry, which alone holds the text searched for; the
// search starts just after it, so both go round the whole list.
constexpr int kTarget = 999;

std::string WorkCatalog() {
  std::string text =
      "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: bench 1.0\\n\"\n"
      "\"Language: ar\\n\"\n\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
  for (int i = 0; i < kEntries; ++i) {
    const std::string n = std::to_string(i);
    text += "\n# translator comment " + n + "\n#: src/module" + n + ".c:" + n +
            "\n#. extracted comment\n#, c-format\nmsgid \"Message " + n +
            (i == kTarget ? " needle" : "") + " about %d things in the window\"\nmsgstr \"" +
            (i == kTarget ? "" : "\xd8\xb1\xd8\xb3\xd8\xa7\xd9\x84\xd8\xa9 " + n + " %d") + "\"\n";
  }
  return text;
}

struct Editor {
  std::unique_ptr<Form1> form;
  QAction* open = nullptr;
  QListView* list = nullptr;
};

Editor& TheEditor() {
  static Editor editor = [] {
    Editor e;
    const QString chosen = QString::fromStdString(WriteBenchFile("work.po", WorkCatalog()));
    e.form = StartBenchEditor([chosen] { return chosen; }, MsgAnswer::kOk);
    e.open = e.form->findChild<QAction*>("mnu_Open");
    e.list = e.form->findChild<QListView*>("LMod");
    e.open->trigger();
    QApplication::processEvents();
    return e;
  }();
  return editor;
}

void OpenWithStatesUntilEntryZeroIsShown(benchmark::State& state) {
  Editor& e = TheEditor();
  auto* text1 = e.form->findChild<QPlainTextEdit*>("Text1");
  for (auto _ : state) {
    e.open->trigger();
    QApplication::processEvents();
    if (text1->toPlainText().isEmpty()) state.SkipWithError("entry 0 was not shown");
  }
}
BENCHMARK(OpenWithStatesUntilEntryZeroIsShown)->Unit(benchmark::kMillisecond);

// Runs `action` from the row after the target, outside the timing, and
// checks that it lands on the target.
template <typename Action>
void FromTheRowAfter(benchmark::State& state, Action action) {
  Editor& e = TheEditor();
  for (auto _ : state) {
    state.PauseTiming();
    e.list->setCurrentIndex(e.list->model()->index(kTarget + 1, 0));
    state.ResumeTiming();
    action(e);
    if (e.list->currentIndex().row() != kTarget) state.SkipWithError("did not reach the target");
  }
}

void FindNextGoingRound(benchmark::State& state) {
  auto* find = TheEditor().form->findChild<QLineEdit*>("T_Find");
  find->setText("NEEDLE");
  auto* next = TheEditor().form->findChild<QAction*>("mnu_findnext");
  next->trigger();  // the first search reads the catalog's texts once
  FromTheRowAfter(state, [next](Editor&) { next->trigger(); });
}
BENCHMARK(FindNextGoingRound)->Unit(benchmark::kMillisecond);

void NextUntranslatedGoingRound(benchmark::State& state) {
  auto* next = TheEditor().form->findChild<QAction*>("mnu_nextwork");
  FromTheRowAfter(state, [next](Editor&) { next->trigger(); });
}
BENCHMARK(NextUntranslatedGoingRound)->Unit(benchmark::kMillisecond);

void ValidateCatalog(benchmark::State& state) {
  auto* validate = TheEditor().form->findChild<QAction*>("mnu_validate");
  for (auto _ : state) {
    validate->trigger();
    QApplication::processEvents();
  }
}
BENCHMARK(ValidateCatalog)->Unit(benchmark::kMillisecond);

class TargetReporter : public benchmark::ConsoleReporter {
 public:
  TargetReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      ms_[run.benchmark_name()] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000;
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto line = [this](const char* what, const char* name, double target) {
      const double value = ms_[name];
      std::printf("%-40s %9.3f ms   target <= %.0f ms  %s\n", what, value, target,
                  value <= target ? "met" : "MISSED");
    };
    std::printf("\n");
    line("Open with states until entry 0 is shown", "OpenWithStatesUntilEntryZeroIsShown", 30);
    line("Find Next, the match one row back", "FindNextGoingRound", 2);
    line("Next untranslated, one row back", "NextUntranslatedGoingRound", 1);
    line("Validate Catalog", "ValidateCatalog", 200);
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  TheEditor().form.reset();
  benchmark::Shutdown();
  return 0;
}
