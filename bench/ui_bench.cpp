// The editor as a translator meets it, under the offscreen platform: File >
// Open on a catalog of 2000 entries until entry 0 is shown, a move to the next
// entry, and the peak memory with that catalog open; the same commands and
// Save Message and the fuzzy flag on a catalog of 100,000 entries, beside
// an empty window's construction.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "5_ui/common_dialog.h"
#include "5_ui/form1.h"
#include "5_ui/message_box.h"
#include "bench/bench_catalogs.h"
#include "bench/bench_editor.h"
#include "bench/bench_home.h"
#include "bench/long_lines_bench.h"
#include "bench/window_start.h"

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

// Form1's construction the first time, when Qt sets up what the window's
// controls need, and once more; each beside an empty main window's, the
// first time and once more. Run before any other window is made.
void ConstructAnEmptyMainWindowFirst(benchmark::State& state) {
  for (auto _ : state) {
    QMainWindow window;
    benchmark::DoNotOptimize(&window);
  }
}
BENCHMARK(ConstructAnEmptyMainWindowFirst)->Unit(benchmark::kMillisecond)->Iterations(1);

void ConstructTheMainWindowFirst(benchmark::State& state) {
  for (auto _ : state) {
    Form1 form;
    benchmark::DoNotOptimize(&form);
  }
}
BENCHMARK(ConstructTheMainWindowFirst)->Unit(benchmark::kMillisecond)->Iterations(1);

void ConstructAnEmptyMainWindow(benchmark::State& state) {
  for (auto _ : state) {
    QMainWindow window;
    benchmark::DoNotOptimize(&window);
  }
}
BENCHMARK(ConstructAnEmptyMainWindow)->Unit(benchmark::kMillisecond);

void ConstructTheMainWindow(benchmark::State& state) {
  for (auto _ : state) {
    Form1 form;
    benchmark::DoNotOptimize(&form);
  }
}
BENCHMARK(ConstructTheMainWindow)->Unit(benchmark::kMillisecond);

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

// A catalog of `entries` entries as large projects have them: translator and
// extracted comments, references, flags, contexts, one entry in ten plural
// with two forms, one in seven untranslated and one in eleven fuzzy.
std::string LargeCatalog(int entries) {
  std::string text =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Plural-Forms: nplurals=2; plural=(n > 1);\\n\"\n";
  text.reserve(static_cast<std::size_t>(entries) * 260);
  for (int i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    text += "\n# Translator's note " + n + "\n#. Shown in the window of module " + n +
            "\n#: src/module" + std::to_string(i / 40) + "/file" + n + ".c:" + n + "\n";
    text += i % 11 == 3 ? "#, fuzzy, c-format\n" : "#, c-format\n";
    if (i % 5 == 1) text += "msgctxt \"context " + std::to_string(i % 17) + "\"\n";
    text += "msgid \"Message " + n + " about %d things in the window\"\n";
    const bool empty = i % 7 == 5;
    if (i % 10 == 2) {
      text += "msgid_plural \"Messages " + n + " about %d things in the window\"\n";
      text += empty ? "msgstr[0] \"\"\nmsgstr[1] \"\"\n"
                    : "msgstr[0] \"Message " + n + " traduit %d\"\nmsgstr[1] \"Messages " + n +
                          " traduits %d\"\n";
    } else {
      text += empty ? "msgstr \"\"\n" : "msgstr \"Message " + n + " traduit %d fois\"\n";
    }
  }
  return text;
}

constexpr int kLargeEntries = 100'000;

Editor& TheLargeEditor() {
  static Editor editor = [] {
    Editor e;
    e.catalog_path = WriteBenchFile("large.po", LargeCatalog(kLargeEntries));
    const QString path = QString::fromStdString(e.catalog_path);
    e.form = StartBenchEditor([path] { return path; }, MsgAnswer::kOk);
    e.form->findChild<QAction*>("mnu_Open")->trigger();
    QApplication::processEvents();
    return e;
  }();
  return editor;
}

void OpenLargeUntilEntryZeroIsShown(benchmark::State& state) {
  Editor& e = TheLargeEditor();
  auto* open = e.form->findChild<QAction*>("mnu_Open");
  auto* text1 = e.form->findChild<QPlainTextEdit*>("Text1");
  for (auto _ : state) {
    open->trigger();
    QApplication::processEvents();
    if (text1->toPlainText().isEmpty()) state.SkipWithError("entry 0 was not shown");
  }
}
BENCHMARK(OpenLargeUntilEntryZeroIsShown)->Unit(benchmark::kMillisecond)->Iterations(5);

// Moves on from row `first`, going back there after `span` moves.
void MoveOnLarge(benchmark::State& state, int first, int span) {
  Editor& e = TheLargeEditor();
  auto* next = e.form->findChild<QPushButton*>("BNext");
  auto* list = e.form->findChild<QListView*>("LMod");
  auto go_to = [&](int row) {
    list->setCurrentIndex(list->model()->index(row, 0));
    QApplication::processEvents();
  };
  go_to(first);
  int moves = 0;
  for (auto _ : state) {
    next->click();
    QApplication::processEvents();
    if (++moves == span) {
      state.PauseTiming();
      go_to(first);
      moves = 0;
      state.ResumeTiming();
    }
  }
}

void MoveToTheNextEntryLarge(benchmark::State& state) {
  MoveOnLarge(state, kLargeEntries / 2, 1000);
}
BENCHMARK(MoveToTheNextEntryLarge)->Unit(benchmark::kMillisecond);

// Stores a changed translation of the entry shown, in the middle of the
// catalog, each time another.
void SaveMessageLarge(benchmark::State& state) {
  Editor& e = TheLargeEditor();
  auto* list = e.form->findChild<QListView*>("LMod");
  auto* store = e.form->findChild<QPushButton*>("Command2");
  auto* text2 = e.form->findChild<QPlainTextEdit*>("Text2");
  list->setCurrentIndex(list->model()->index(kLargeEntries / 2 + 1, 0));
  QApplication::processEvents();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    text2->setPlainText(QStringLiteral("traduit %1").arg(++round));
    QApplication::processEvents();
    state.ResumeTiming();
    store->click();
    QApplication::processEvents();
  }
}
BENCHMARK(SaveMessageLarge)->Unit(benchmark::kMillisecond);

void FuzzyToggleLarge(benchmark::State& state) {
  Editor& e = TheLargeEditor();
  auto* list = e.form->findChild<QListView*>("LMod");
  auto* fuzzy = e.form->findChild<QAction*>("mnu_fuzzy");
  list->setCurrentIndex(list->model()->index(kLargeEntries / 2 + 10, 0));
  QApplication::processEvents();
  for (auto _ : state) {
    fuzzy->trigger();
    QApplication::processEvents();
  }
}
BENCHMARK(FuzzyToggleLarge)->Unit(benchmark::kMillisecond);

// Starting programs in a real display: TRANSLATE_BENCH_DISPLAY names an X
// display without a window manager (bench/run.sh starts one).
std::string BenchDisplay() {
  const char* display = std::getenv("TRANSLATE_BENCH_DISPLAY");
  return display ? display : "";
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// From exec until gcc's French catalog (15,324 entries) shows entry 0 in the
// editor's mapped window, beside an empty main window started the same way,
// in turns and in both orders, so that the machine's load meets both alike;
// a start takes some 50 ms on a machine whose load changes by the second, so
// medians of many rounds. Then Poedit on the same file, its time ending when
// its title names the file: apart, because its start of over a second and its
// exit disturbed the starts right after it. Then the peak memory of the whole
// editor started on the catalog of 100,000 entries, once its background work
// (spelling, the memory) has had time to run.
constexpr int kSettleMs = 3000;
constexpr int kStartRounds = 60;

void StartInADisplay(benchmark::State& state) {
  const std::string display = BenchDisplay();
  if (display.empty()) return state.SkipWithError("set TRANSLATE_BENCH_DISPLAY to an X display");
  const std::string catalog = TRANSLATE_REAL_CATALOGS "/gcc-fr.po";
  const std::string large = WriteBenchFile("start-large.po", LargeCatalog(kLargeEntries));
  // A folder of its own, whose settings file spares the first-run dialog.
  const std::string folder = std::filesystem::path(large).parent_path() / "start";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/Trans.cfg", std::ios::binary)
      << "# Translation configuration File\r\nLanguage=French\r\nCharset=UTF-8\r\n"
         "Right To Left=False\r\n";
  // Every program started keeps its settings and memory in the benchmark's
  // home (IsolateBenchHome), which they inherit.
  auto request = [&](std::vector<std::string> argv, std::string title) {
    StartRequest r;
    r.display = display;
    r.argv = std::move(argv);
    r.folder = folder;
    r.title = std::move(title);
    return r;
  };
  const StartRequest empty = request({EMPTY_WINDOW_PROGRAM}, "Empty main window");
  const StartRequest editor = request({TRANSLATE_PROGRAM, catalog}, "gcc-fr.po");
  const StartRequest poedit = request({"poedit", catalog}, "gcc-fr.po");
  const bool have_poedit = std::system("command -v poedit >/dev/null 2>&1") == 0;
  std::vector<double> empty_ms, editor_ms, poedit_ms;
  for (auto _ : state) {
    // A first start of each fills the system's caches.
    TimeWindowStart(empty);
    TimeWindowStart(editor);
    for (int round = 0; round < kStartRounds; ++round) {
      if (round % 2 == 0) empty_ms.push_back(TimeWindowStart(empty).ms);
      editor_ms.push_back(TimeWindowStart(editor).ms);
      if (round % 2 == 1) empty_ms.push_back(TimeWindowStart(empty).ms);
    }
    for (int round = 0; have_poedit && round < 5; ++round)
      poedit_ms.push_back(TimeWindowStart(poedit).ms);
    StartRequest open_large = request({TRANSLATE_PROGRAM, large}, "start-large.po");
    open_large.settle_ms = kSettleMs;
    state.counters["peak_mb"] = TimeWindowStart(open_large).peak_mb;
  }
  state.counters["empty_ms"] = Median(empty_ms);
  state.counters["editor_ms"] = Median(editor_ms);
  state.counters["poedit_ms"] = Median(poedit_ms);
}
BENCHMARK(StartInADisplay)->Unit(benchmark::kMillisecond)->Iterations(1);

class TargetReporter : public benchmark::ConsoleReporter {
 public:
  TargetReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_name.function_name == "StartInADisplay") start_ = run.counters;
      ms_[run.run_name.function_name] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000;
      // The long-line benchmarks that follow open far larger catalogs.
      if (run.run_name.function_name == "FuzzyToggleLarge") {
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        peak_mb_ = usage.ru_maxrss / 1024.0;
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // Only what ran is printed: a benchmark left out by a filter has no figure.
    auto line = [this](const char* what, const char* name, double target, const char* unit) {
      const auto measured = ms_.find(name);
      if (measured == ms_.end()) return;
      std::printf("%-36s %9.2f %s   target <= %.0f %s  %s\n", what, measured->second, unit, target,
                  unit, measured->second <= target ? "met" : "MISSED");
    };
    std::printf("\n");
    line("Open until entry 0 is shown", "OpenUntilEntryZeroIsShown", 50, "ms");
    line("Open with plural forms, entry 0 shown", "OpenPluralUntilEntryZeroIsShown", 30, "ms");
    line("Move to the next entry", "MoveToTheNextEntry", 5, "ms");
    auto beside = [this](const char* what, const char* name, const char* baseline) {
      if (!ms_.count(name) || !ms_.count(baseline)) return;
      std::printf("%-36s %9.2f ms   an empty main window %.2f ms\n", what, ms_[name],
                  ms_[baseline]);
    };
    beside("Construct the main window, first", "ConstructTheMainWindowFirst",
           "ConstructAnEmptyMainWindowFirst");
    beside("Construct the main window again", "ConstructTheMainWindow",
           "ConstructAnEmptyMainWindow");
    line("100,000 entries: Open, entry 0 shown", "OpenLargeUntilEntryZeroIsShown", 300, "ms");
    line("100,000 entries: next entry", "MoveToTheNextEntryLarge", 2, "ms");
    line("100,000 entries: Save Message", "SaveMessageLarge", 1, "ms");
    line("100,000 entries: fuzzy flag", "FuzzyToggleLarge", 1, "ms");
    // This process also holds the 2,000-entry editor and what earlier cases
    // left: a figure for comparison, not the budget, which PrintStart gives
    // for the editor started on its own.
    if (peak_mb_ > 0)
      std::printf("%-36s %9.2f MB   (this benchmark process, earlier cases included)\n",
                  "Peak memory, in-process cases", peak_mb_);
    PrintStart();
    PrintLongLineGoals(ms_);
  }

 private:
  void PrintStart() {
    if (start_.empty()) return;
    const double empty = start_["empty_ms"], editor = start_["editor_ms"];
    const double poedit = start_["poedit_ms"], peak = start_["peak_mb"];
    std::printf(
        "gcc-fr.po, exec until entry 0 shows %9.2f ms   an empty main window %.2f ms: "
        "%.2f x   target <= 1.5 x  %s\n",
        editor, empty, editor / empty, editor <= 1.5 * empty ? "met" : "MISSED");
    if (poedit > 0)
      std::printf(
          "gcc-fr.po, Poedit until its title names the file %9.2f ms: %.1f x the "
          "editor's time   target >= 10 x  %s\n",
          poedit, poedit / editor, poedit >= 10 * editor ? "met" : "MISSED");
    else
      std::printf("gcc-fr.po, Poedit: not installed (apt-get install poedit)\n");
    std::printf(
        "Peak memory, the editor started on 100,000 entries %9.2f MB (whole process, %d s "
        "after entry 0 shows)   target <= 150 MB  %s\n",
        peak, kSettleMs / 1000, peak > 0 && peak <= 150 ? "met" : "MISSED");
  }

  benchmark::UserCounters start_;
  std::map<std::string, double> ms_;
  double peak_mb_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // Before Qt or any store reads the environment.
  IsolateBenchHome();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterLongLineBenchmarks();
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  TheEditor().form.reset();
  TheLargeEditor().form.reset();
  EndLongLineBenchmarks();
  benchmark::Shutdown();
  return 0;
}
