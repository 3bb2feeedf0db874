// Open of files built to hold it up, each beside an ordinary file of the
// same size that it should take no longer than: a Plural-Forms expression of
// 3 MB beside the same bytes in a field no one evaluates, and a sparse file
// of 2 GB beside a bare read of its first MiB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QFile>
#include <cstdio>
#include <memory>
#include <string>

#include "2_po_format/binary_probe.h"
#include "3_catalog/catalog.h"
#include "3_catalog/pot_mod.h"
#include "bench/bench_catalogs.h"
#include "bench/ratio_reporter.h"

namespace {

// A catalog with a plural entry, whose header holds `field` (3 MB).
std::string PluralCatalog(const std::string& field) {
  return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"" + field +
         "\\n\"\n\n#: a.c:1\nmsgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"\"\nmsgstr[1] "
         "\"\"\n";
}

// A valid expression of at least `bytes` bytes (3 MB here) that gives 0: a balanced
// tree of sums in parentheses, "((n*0+n*0)+(n*0+n*0))", a few dozen deep,
// which takes as long to evaluate as it is long.
std::string BalancedSum(std::size_t bytes) {
  std::string tree = "n*0";
  while (tree.size() < bytes) tree = "(" + tree + "+" + tree + ")";
  return tree;
}

const std::string& LongRulePath() {
  static const std::string path = WriteBenchFile(
      "long-rule.po",
      PluralCatalog("Plural-Forms: nplurals=2; plural=" + BalancedSum(3u << 20) + ";"));
  return path;
}

const std::string& LongFieldPath() {
  static const std::string path = WriteBenchFile(
      "long-field.po", PluralCatalog("Plural-Forms: nplurals=2; plural=n != 1;\\nX-Filler: " +
                                     BalancedSum(3u << 20)));
  return path;
}

const std::string& SparsePath() {
  static const std::string path = [] {
    const std::string p = WriteBenchFile("sparse.po", "");
    // Holes take no room on the disk: 2 GB of NULs that read as they are.
    if (::truncate(p.c_str(), 2LL << 30) != 0) std::perror("truncate");
    return p;
  }();
  return path;
}

void OpenLongPluralRule(benchmark::State& state) {
  for (auto _ : state) {
    auto catalog = std::make_unique<Catalog>();
    PotMod::LoadPo(LongRulePath(), *catalog);
    benchmark::DoNotOptimize(catalog->Plurals.rule().forms);
  }
}

void OpenLongHeaderField(benchmark::State& state) {
  for (auto _ : state) {
    auto catalog = std::make_unique<Catalog>();
    PotMod::LoadPo(LongFieldPath(), *catalog);
    benchmark::DoNotOptimize(catalog->Plurals.rule().forms);
  }
}

void OpenSparseFile(benchmark::State& state) {
  for (auto _ : state) {
    Catalog catalog;
    try {
      PotMod::LoadPo(SparsePath(), catalog);
      state.SkipWithError("the sparse file was read as a catalog");
      return;
    } catch (const NotACatalog&) {
    }
  }
}

void ReadFirstMebibyte(benchmark::State& state) {
  for (auto _ : state) {
    QFile file(QString::fromStdString(SparsePath()));
    file.open(QIODevice::ReadOnly);
    std::string head(kBinaryProbeBytes, '\0');
    file.read(head.data(), static_cast<qint64>(head.size()));
    benchmark::DoNotOptimize(head.data());
  }
}

BENCHMARK(OpenLongHeaderField)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenLongPluralRule)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFirstMebibyte)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSparseFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({{"OpenLongPluralRule", "OpenLongHeaderField", 1.5},
                          {"OpenSparseFile", "ReadFirstMebibyte", 3}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
