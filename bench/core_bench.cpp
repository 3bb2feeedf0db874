// Loading, composing and saving catalogs, each beside the bare operation it
// should stay close to: reading the file into a string, copying the text
// once, and replacing the file through QSaveFile.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <map>
#include <memory>

#include "1_platform/file_stamp.h"
#include "2_po_format/plural_rule.h"
#include "3_catalog/catalog.h"
#include "3_catalog/pot_mod.h"
#include "4_session/editing_session.h"
#include "bench/bench_catalogs.h"
#include "bench/ratio_reporter.h"
#include "tests/catalogs/test_catalogs.h"

namespace {

struct Subject {
  std::string path;
  std::string out_path;
  std::unique_ptr<Catalog> catalog = std::make_unique<Catalog>();
};

// 0: the generated catalog, 1: the real one, 2: a generated one of 100,000
// entries shaped like a big real one.
Subject& Catalogs(int which) {
  static Subject subjects[3];
  static const bool ready = [] {
    const std::string texts[3] = {GeneratedCatalog(), RealCatalog(), LargeCatalog()};
    for (int i = 0; i < 3; ++i) {
      if (texts[i].empty()) continue;
      subjects[i].path = WriteBenchFile("in" + std::to_string(i) + ".po", texts[i]);
      subjects[i].out_path = WriteBenchFile("out" + std::to_string(i) + ".po", "");
      PotMod::LoadPo(subjects[i].path, *subjects[i].catalog);
    }
    return true;
  }();
  (void)ready;
  return subjects[which];
}

bool Skip(benchmark::State& state, const Subject& subject) {
  if (!subject.path.empty()) return false;
  state.SkipWithError("no compiled Arabic catalog on this system");
  return true;
}

void BareRead(benchmark::State& state) {
  const Subject& s = Catalogs(static_cast<int>(state.range(0)));
  if (Skip(state, s)) return;
  for (auto _ : state) {
    QFile file(QString::fromStdString(s.path));
    file.open(QIODevice::ReadOnly);
    std::string text(static_cast<std::size_t>(file.size()), '\0');
    file.read(text.data(), file.size());
    benchmark::DoNotOptimize(text.data());
  }
}

void LoadPo(benchmark::State& state) {
  const Subject& s = Catalogs(static_cast<int>(state.range(0)));
  if (Skip(state, s)) return;
  // Into a new catalog each time, as Open reads; the old one goes untimed.
  std::size_t size = 0;
  for (auto _ : state) {
    auto catalog = std::make_unique<Catalog>();
    PotMod::LoadPo(s.path, *catalog);
    size = catalog->PoText.size();
    state.PauseTiming();
    catalog.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

// What Open and Save add to tell later whether someone else changed the
// file: a second read and a hash of the content.
void StampFile(benchmark::State& state) {
  const Subject& s = Catalogs(static_cast<int>(state.range(0)));
  if (Skip(state, s)) return;
  for (auto _ : state) benchmark::DoNotOptimize(FileStamp::Read(s.path));
}

void CopyText(benchmark::State& state) {
  const Subject& s = Catalogs(static_cast<int>(state.range(0)));
  if (Skip(state, s)) return;
  for (auto _ : state) {
    std::string copy = s.catalog->PoText;
    benchmark::DoNotOptimize(copy.data());
  }
}

void ComposePo(benchmark::State& state) {
  const Subject& s = Catalogs(static_cast<int>(state.range(0)));
  if (Skip(state, s)) return;
  for (auto _ : state) benchmark::DoNotOptimize(PotMod::ComposePo(*s.catalog));
}

void BareSave(benchmark::State& state) {
  const Subject& s = Catalogs(static_cast<int>(state.range(0)));
  if (Skip(state, s)) return;
  const std::string& text = s.catalog->PoText;
  for (auto _ : state) {
    QSaveFile file(QString::fromStdString(s.out_path));
    file.open(QIODevice::WriteOnly);
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.commit();
  }
}

void SavePo(benchmark::State& state) {
  const Subject& s = Catalogs(static_cast<int>(state.range(0)));
  if (Skip(state, s)) return;
  for (auto _ : state) PotMod::SavePo(s.out_path, *s.catalog);
}

// Reading the Arabic rule, checked for n = 0..1000, and labelling its six tabs:
// the work behind showing a plural entry of an Arabic catalog (budget 1 ms).
void LabelArabicTabs(benchmark::State& state) {
  const std::string header =
      "Language: ar\nPlural-Forms: nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : "
      "n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;\n";
  for (auto _ : state) {
    const PluralRule rule = ReadPluralRule(header, 6);
    for (int form = 0; form < rule.forms; ++form) benchmark::DoNotOptimize(rule.TabLabel(form));
  }
}

// The session and working loop over the catalog of 100,000 entries, as the
// window drives them, without the window.
struct Work {
  std::string path;
  EditingSession session{"UTF-8"};
};

Work& LargeWork() {
  static Work work = [] {
    Work w;
    w.path = Catalogs(2).path;
    w.session.Open(w.path);
    return w;
  }();
  return work;
}

// Open until entry 0 can be shown: reading, the states and the first entry.
void OpenLargeUntilEntryZero(benchmark::State& state) {
  const std::string& path = Catalogs(2).path;
  for (auto _ : state) {
    EditingSession session("UTF-8");
    session.Open(path);
    benchmark::DoNotOptimize(session.Show(0));
    benchmark::DoNotOptimize(session.work().NotesOf(0));
  }
}

// Save Message of a changed translation, back and forth between two texts.
void SaveMessageLarge(benchmark::State& state) {
  Work& w = LargeWork();
  const std::int32_t slot = 50000;
  bool flip = false;
  for (auto _ : state) {
    w.session.Show(slot);
    benchmark::DoNotOptimize(w.session.Store(flip ? QStringLiteral("un") : QStringLiteral("deux")));
    flip = !flip;
  }
}

void FuzzyToggleLarge(benchmark::State& state) {
  Work& w = LargeWork();
  const std::int32_t slot = 60000;
  bool fuzzy = true;
  for (auto _ : state) {
    w.session.SetFuzzy(slot, fuzzy);
    fuzzy = !fuzzy;
  }
}

// The next entry that needs work when every entry is translated: the search
// goes round all 100,000.
void NextUntranslatedGoingRound(benchmark::State& state) {
  static Work translated = [] {
    Work w;
    w.path = WriteBenchFile("translated.po", ManyEntries(100000));
    w.session.Open(w.path);
    return w;
  }();
  for (auto _ : state)
    benchmark::DoNotOptimize(translated.session.work().NextNeedingWork(70000, true));
}

// Find Next for a text no entry holds, once every entry has been searched.
void FindNextNoMatchLarge(benchmark::State& state) {
  Work& w = LargeWork();
  const QString needle = QStringLiteral("no entry holds this");
  w.session.work().FindNext(needle, 0);
  for (auto _ : state) benchmark::DoNotOptimize(w.session.work().FindNext(needle, 0));
}

// Save with one edit, up to the write: the checks and the composed text.
void SaveOneEditBeforeWriteLarge(benchmark::State& state) {
  Work& w = LargeWork();
  const Catalog& catalog = w.session.catalog();
  w.session.Show(30000);
  w.session.Store(QStringLiteral("une modification"));
  for (auto _ : state) {
    benchmark::DoNotOptimize(catalog.ReadFromPoText());
    benchmark::DoNotOptimize(PotMod::ComposePo(catalog));
  }
  w.session.Undo();
}

// Argument 0 is the generated catalog, 1 the real one, 2 the large one.
BENCHMARK(BareRead)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(LoadPo)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(StampFile)->Arg(0)->Arg(1);
BENCHMARK(CopyText)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(ComposePo)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BareSave)->Arg(0)->Arg(1);
BENCHMARK(SavePo)->Arg(0)->Arg(1);
BENCHMARK(LabelArabicTabs)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenLargeUntilEntryZero)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveMessageLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(FuzzyToggleLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(NextUntranslatedGoingRound)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindNextNoMatchLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveOneEditBeforeWriteLarge)->Unit(benchmark::kMillisecond);

// The ratios, and then each action at 100,000 entries beside its budget.
class CoreReporter : public RatioReporter {
 public:
  using RatioReporter::RatioReporter;
  void ReportRuns(const std::vector<Run>& runs) override {
    RatioReporter::ReportRuns(runs);
    for (const Run& run : runs)
      ms_[run.benchmark_name()] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000;
  }
  void Finalize() override {
    RatioReporter::Finalize();
    const auto line = [this](const char* what, const char* name, double budget) {
      if (ms_.count(name) == 0) return void(std::printf("%-48s not run\n", what));
      const double value = ms_[name];
      std::printf("%-48s %9.3f ms   budget <= %g ms  %s\n", what, value, budget,
                  value <= budget ? "met" : "MISSED");
    };
    std::printf("\nAt 100,000 entries (a bare read of the file: %.3f ms)\n", ms_["BareRead/2"]);
    line("Open until entry 0 can be shown", "OpenLargeUntilEntryZero", 300);
    line("Save Message", "SaveMessageLarge", 1);
    line("Fuzzy toggle", "FuzzyToggleLarge", 1);
    line("Next untranslated, going round all", "NextUntranslatedGoingRound", 5);
    line("Find Next with no match", "FindNextNoMatchLarge", 50);
    line("Save with one edit, before the write", "SaveOneEditBeforeWriteLarge", 100);
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<RatioReporter::Ratio> ratios;
  for (const char* arg : {"/0", "/1", "/2"}) {
    const std::string a = arg;
    ratios.push_back({"LoadPo" + a, "BareRead" + a, 5});
    ratios.push_back({"ComposePo" + a, "CopyText" + a, 2});
    if (a == "/2") continue;
    ratios.push_back({"StampFile" + a, "LoadPo" + a, 2});
    ratios.push_back({"SavePo" + a, "BareSave" + a, 2});
  }
  CoreReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
