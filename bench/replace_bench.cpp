// Replace All over a catalog of 100,000 entries, as one step, beside the
// baseline of counting the same matches without replacing anything.
#include <benchmark/benchmark.h>

#include <string>

#include "4_session/catalog_replace.h"
#include "4_session/editing_session.h"
#include "bench/bench_catalogs.h"

namespace {

constexpr int kEntries = 100000;

std::string BigCatalog() {
  std::string text = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (int i = 0; i < kEntries; ++i) {
    const std::string n = std::to_string(i);
    text += "\n#: src/m" + n + ".c:1\nmsgid \"Open file " + n + "\"\nmsgstr \"Ouvrir le " +
            (i % 10 == 0 ? "fichier " : "dossier ") + n + "\"\n";
  }
  return text;
}

struct Bench {
  EditingSession session;
  Bench() { session.Open(WriteBenchFile("replace.po", BigCatalog())); }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

const MatchOptions kRegexWords{true, true, true};

// Baseline: every translation decoded and its matches counted.
void BM_CountMatches(benchmark::State& state) {
  Bench& b = TheBench();
  const TextPattern pattern(QStringLiteral("fichier(s?)"), kRegexWords);
  for (auto _ : state) {
    int matches = 0;
    for (int slot = 0; slot < b.session.EntryCount(); ++slot)
      matches += pattern.Count(b.session.codec().Decode(b.session.catalog().MsgStrs[slot]));
    benchmark::DoNotOptimize(matches);
  }
}
BENCHMARK(BM_CountMatches)->Unit(benchmark::kMillisecond);

// Replace All: plan, store as one step, then Undo so that each round starts
// from the file as read (the undo is measured too).
void BM_ReplaceAllAndUndo(benchmark::State& state) {
  Bench& b = TheBench();
  const TextPattern pattern(QStringLiteral("fichier(s?)"), kRegexWords);
  for (auto _ : state) {
    const ReplacePlan plan = PlanReplaceAll(b.session.catalog(), b.session.codec(), pattern,
                                            QStringLiteral("document\\1"));
    b.session.ReplaceAll(plan);
    b.session.Undo();
    benchmark::DoNotOptimize(plan.matches);
  }
}
BENCHMARK(BM_ReplaceAllAndUndo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
