// Updating a real catalog from a template, beside msgmerge --previous alone
// on the same files in the same run; and the word diff of long texts against
// its budget of 1 ms per 1,000 characters.
//   update_bench CATALOG TEMPLATE [benchmark options]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <map>
#include <string>

#include "3_catalog/pot_mod.h"
#include "4_session/editing_session.h"
#include "4_session/merge_fields.h"
#include "4_session/template_update.h"
#include "4_session/word_diff.h"
#include "bench/ratio_reporter.h"

namespace {

std::string g_catalog, g_template;

void MsgmergeAlone(benchmark::State& state) {
  // The flags the update passes: the same work for msgmerge.
  Catalog catalog;
  PotMod::LoadPo(g_catalog, catalog);
  const bool no_wrap = HasUnwrappedValues(catalog.PoText, true);
  const QString out = QDir::temp().filePath(QStringLiteral("update-bench-merged.po"));
  QStringList args{"--previous", "--verbose"};
  if (no_wrap) args << "--no-wrap";
  args << "-o" << out << "--" << QString::fromStdString(g_catalog)
       << QString::fromStdString(g_template);
  for (auto _ : state) {
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("msgmerge"), args);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
      state.SkipWithError("msgmerge failed");
  }
  QFile::remove(out);
}
BENCHMARK(MsgmergeAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

void UpdateFromTemplateWhole(benchmark::State& state) {
  EditingSession session;
  UpdateCounts counts;
  for (auto _ : state) {
    state.PauseTiming();
    session.Open(g_catalog);
    state.ResumeTiming();
    counts = UpdateFromTemplate(session, g_template);
  }
  state.counters["fuzzy"] = counts.fuzzy;
  state.counters["new"] = counts.added;
  state.counters["obsolete"] = counts.obsolete;
}
BENCHMARK(UpdateFromTemplateWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

// What the update adds to msgmerge to keep the file's own text: reading the
// catalog's and the merge's entries and splicing them.
void ByteKeeping(benchmark::State& state) {
  Catalog catalog;
  PotMod::LoadPo(g_catalog, catalog);
  const std::string text = PotMod::ComposePo(catalog);
  const MergeRun run =
      RunMsgmerge(text, g_catalog, g_template, HasUnwrappedValues(text, true), 120000);
  std::size_t kept = 0;
  // Nothing unsaved: the catalog's own reading describes the text, as in
  // the update.
  for (auto _ : state) {
    const PoLayout merged_layout = ReadLayout(run.text, g_catalog);
    kept = KeepUnchanged(text, MergeFieldsOf(text, catalog.Layout()), run.text,
                         MergeFieldsOf(run.text, merged_layout), FileLineEnd(text))
               .text.size();
  }
  benchmark::DoNotOptimize(kept);
}
BENCHMARK(ByteKeeping)->Unit(benchmark::kMillisecond);

// A source text of `chars` characters, and the same with a word changed in
// every `every` words; every = 1 changes them all.
QString Words(int chars, int every, bool changed) {
  QString text;
  for (int i = 0; text.size() < chars; ++i)
    text +=
        (changed && i % every == 0 ? QStringLiteral("other%1 ") : QStringLiteral("word%1 ")).arg(i);
  return text;
}

void WordDiffOf(benchmark::State& state, int every) {
  const int chars = static_cast<int>(state.range(0));
  const QString before = Words(chars, every, false), after = Words(chars, every, true);
  for (auto _ : state) benchmark::DoNotOptimize(WordDiff(before, after));
  state.SetItemsProcessed(state.iterations() * chars);
}
// The same words in another order: nothing tells the texts apart but the
// search itself.
void WordDiffReordered(benchmark::State& state) {
  const int chars = static_cast<int>(state.range(0));
  QString before, after;
  for (int i = 0; before.size() < chars; ++i) {
    const QString word = QStringLiteral("w%1 ").arg(i % 7);
    before += word;
    after.prepend(word);
  }
  for (auto _ : state) benchmark::DoNotOptimize(WordDiff(before, after));
}
BENCHMARK(WordDiffReordered)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A few words changed; a third changed, near where the texts come whole; all.
void WordDiffFewChanges(benchmark::State& state) { WordDiffOf(state, 20); }
void WordDiffAThirdChanged(benchmark::State& state) { WordDiffOf(state, 3); }
void WordDiffAllChanged(benchmark::State& state) { WordDiffOf(state, 1); }
BENCHMARK(WordDiffFewChanges)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(WordDiffAThirdChanged)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(WordDiffAllChanged)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

class UpdateReporter : public RatioReporter {
 public:
  UpdateReporter()
      : RatioReporter({{"UpdateFromTemplateWhole/min_time:5.000/real_time",
                        "MsgmergeAlone/min_time:5.000/real_time", 1.5}}) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    RatioReporter::ReportRuns(runs);
    for (const Run& run : runs)
      ms_[run.benchmark_name()] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000;
  }
  void Finalize() override {
    RatioReporter::Finalize();
    std::printf("\n%-34s %9.1f ms   target <= 100 ms  %s\n", "ByteKeeping", ms_["ByteKeeping"],
                ms_["ByteKeeping"] <= 100 ? "met" : "MISSED");
    for (const char* kind :
         {"WordDiffFewChanges", "WordDiffAThirdChanged", "WordDiffAllChanged", "WordDiffReordered"})
      for (int chars : {1000, 10000, 100000}) {
        const std::string name = std::string(kind) + "/" + std::to_string(chars);
        const double per_thousand = ms_[name] / (chars / 1000.0);
        std::printf("%-34s %9.3f ms per 1,000 characters   target <= 1  %s\n", name.c_str(),
                    per_thousand, per_thousand <= 1 ? "met" : "MISSED");
      }
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: update_bench CATALOG TEMPLATE [benchmark options]\n");
    return 2;
  }
  g_catalog = argv[1];
  g_template = argv[2];
  UpdateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
