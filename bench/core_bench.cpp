// Loading, composing and saving catalogs, each beside the bare operation it
// should stay close to: reading the file into a string, copying the text
// once, and replacing the file through QSaveFile.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <memory>

#include "bench/bench_catalogs.h"
#include "bench/ratio_reporter.h"
#include "catalog/catalog.h"
#include "catalog/plural_rule.h"
#include "catalog/pot_mod.h"
#include "platform/file_stamp.h"

namespace {

struct Subject {
  std::string path;
  std::string out_path;
  std::unique_ptr<Catalog> catalog = std::make_unique<Catalog>();
};

// 0: the generated catalog, 1: the real one.
Subject& Catalogs(int which) {
  static Subject subjects[2];
  static const bool ready = [] {
    const std::string texts[2] = {GeneratedCatalog(), RealCatalog()};
    for (int i = 0; i < 2; ++i) {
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
  auto catalog = std::make_unique<Catalog>();
  for (auto _ : state) PotMod::LoadPo(s.path, *catalog);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(catalog->PoText.size()));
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

// Argument 0 is the generated catalog, 1 the real one.
BENCHMARK(BareRead)->Arg(0)->Arg(1);
BENCHMARK(LoadPo)->Arg(0)->Arg(1);
BENCHMARK(StampFile)->Arg(0)->Arg(1);
BENCHMARK(CopyText)->Arg(0)->Arg(1);
BENCHMARK(ComposePo)->Arg(0)->Arg(1);
BENCHMARK(BareSave)->Arg(0)->Arg(1);
BENCHMARK(SavePo)->Arg(0)->Arg(1);
BENCHMARK(LabelArabicTabs)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<RatioReporter::Ratio> ratios;
  for (const char* arg : {"/0", "/1"}) {
    const std::string a = arg;
    ratios.push_back({"LoadPo" + a, "BareRead" + a, 5});
    ratios.push_back({"StampFile" + a, "LoadPo" + a, 2});
    ratios.push_back({"ComposePo" + a, "CopyText" + a, 3});
    ratios.push_back({"SavePo" + a, "BareSave" + a, 2});
  }
  RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
