// The catalog core on catalogs of 1, 10 and 100 MB, each figure printed beside
// its goal: loading and composing grow linearly with the size, asking whether
// an entry is saved takes the same time at every size, and the peak memory of
// loading, editing and saving stays within three times the file's size.
//
// Two shapes: many entries, every one listed, and a single translation that
// holds nearly the whole file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "3_catalog/catalog.h"
#include "3_catalog/pot_mod.h"
#include "bench/bench_catalogs.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr int kSizesMb[] = {1, 10, 100};
enum Shape { kManyEntries = 0, kOneLongValue = 1 };
const char* const kShapeNames[] = {"many entries", "one long translation"};

std::string CatalogOf(Shape shape, int mb) {
  const std::size_t bytes = static_cast<std::size_t>(mb) << 20;
  if (shape == kOneLongValue) {
    std::string text = "msgid \"\"\nmsgstr \"\"\n\n#: a.c:1\nmsgid \"A\"\nmsgstr \"";
    text.append(bytes, 'x');
    return text + "\"\n";
  }
  const std::string block = ManyEntries(2001);
  std::string text;
  text.reserve(bytes + block.size());
  while (text.size() < bytes) text += block;
  return text;
}

std::string PathOf(Shape shape, int mb) {
  static std::map<std::pair<int, int>, std::string> paths;
  std::string& path = paths[{shape, mb}];
  if (path.empty())
    path = WriteBenchFile("size" + std::to_string(shape) + "-" + std::to_string(mb) + ".po",
                          CatalogOf(shape, mb));
  return path;
}

// One loaded catalog at a time: a 100 MB one is big enough.
Catalog& Loaded(Shape shape, int mb) {
  static std::unique_ptr<Catalog> catalog;
  static std::pair<int, int> which{-1, -1};
  if (which != std::pair<int, int>{shape, mb}) {
    catalog = std::make_unique<Catalog>();
    PotMod::LoadPo(PathOf(shape, mb), *catalog);
    which = {shape, mb};
  }
  return *catalog;
}

Shape ShapeArg(const benchmark::State& state) { return static_cast<Shape>(state.range(0)); }
int SizeArg(const benchmark::State& state) { return static_cast<int>(state.range(1)); }

// Reading the file into a string and copying its text: the bare work that
// loading and composing cannot avoid, and their baselines.
void BareRead(benchmark::State& state) {
  const std::string path = PathOf(ShapeArg(state), SizeArg(state));
  for (auto _ : state) {
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    std::string text(static_cast<std::size_t>(file.size()), '\0');
    file.read(text.data(), file.size());
    benchmark::DoNotOptimize(text.data());
  }
}

void CopyText(benchmark::State& state) {
  const Catalog& catalog = Loaded(ShapeArg(state), SizeArg(state));
  for (auto _ : state) {
    std::string copy = catalog.PoText;
    benchmark::DoNotOptimize(copy.data());
  }
}

void LoadPo(benchmark::State& state) {
  const std::string path = PathOf(ShapeArg(state), SizeArg(state));
  auto catalog = std::make_unique<Catalog>();
  for (auto _ : state) PotMod::LoadPo(path, *catalog);
}

void ComposePo(benchmark::State& state) {
  Catalog& catalog = Loaded(ShapeArg(state), SizeArg(state));
  catalog.MsgStrs.at(0) = "edited";
  for (auto _ : state) benchmark::DoNotOptimize(PotMod::ComposePo(catalog));
}

void SavesSlot(benchmark::State& state) {
  const Catalog& catalog = Loaded(ShapeArg(state), SizeArg(state));
  std::int32_t slot = 0;
  const std::int32_t count = std::max<std::int32_t>(catalog.EntryCount(), 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(catalog.SavesSlot(slot));
    slot = (slot + 1) % count;
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int shape : {kManyEntries, kOneLongValue})
    for (int mb : kSizesMb) b->Args({shape, mb});
}

BENCHMARK(BareRead)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadPo)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyText)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(ComposePo)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(SavesSlot)->Apply(Sizes);

// The peak resident size of a fresh process that loads the file, edits one
// translation and saves, less that of one that does the same with a catalog
// of one entry (the program, Qt and the empty tables), divided by the file's
// size. A fresh process, so that no memory freed earlier in this one
// hides what loading needs.
double PeakMemoryRatio(const char* self, Shape shape, int mb) {
  auto peak_kb = [&](const std::string& path) {
    const std::string command = std::string(self) + " --peak-memory-kb '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    long kb = -1;
    if (pipe && std::fscanf(pipe, "%ld", &kb) != 1) kb = -1;
    if (pipe) pclose(pipe);
    return kb;
  };
  static const std::string tiny = WriteBenchFile("tiny.po", "#: a.c:1\nmsgid \"A\"\nmsgstr \"\"\n");
  const long idle = peak_kb(tiny);
  const long busy = peak_kb(PathOf(shape, mb));
  if (idle < 0 || busy < 0) return -1;
  return static_cast<double>(busy - idle) * 1024.0 /
         static_cast<double>(static_cast<std::size_t>(mb) << 20);
}

// Loads `path`, edits and saves, and prints the peak resident size in KiB.
int PrintPeakMemory(const std::string& path) {
  {
    auto catalog = std::make_unique<Catalog>();
    PotMod::LoadPo(path, *catalog);
    catalog->MsgStrs.at(0) = "edited";
    PotMod::SavePo(path + ".out", *catalog);
    std::remove((path + ".out").c_str());
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%ld\n", usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak-memory-kb") return PrintPeakMemory(argv[2]);
  benchmark::Initialize(&argc, argv);
  std::vector<RatioReporter::Ratio> ratios;
  for (const std::string s : {"/0/", "/1/"}) {  // the two shapes
    // Linear: at every size within a small multiple of the bare work, the
    // same multiples as for the 2001-entry catalog.
    for (const std::string mb : {"1", "10", "100"}) {
      ratios.push_back({"LoadPo" + s + mb, "BareRead" + s + mb, 5});
      ratios.push_back({"ComposePo" + s + mb, "CopyText" + s + mb, 3});
    }
    // Constant: the same at every size, within the noise.
    ratios.push_back({"SavesSlot" + s + "100", "SavesSlot" + s + "1", 2});
  }
  RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf(
      "\npeak memory of load, edit and save above that of a one-entry catalog, as a multiple of "
      "the file size (goal <= 3)\n");
  bool met = true;
  for (int shape : {kManyEntries, kOneLongValue}) {
    for (int mb : kSizesMb) {
      const double ratio = PeakMemoryRatio(argv[0], static_cast<Shape>(shape), mb);
      const bool ok = ratio >= 0 && ratio <= 3;
      met = met && ok;
      std::printf("%-22s %4d MB  %5.1f  %s\n", kShapeNames[shape], mb, ratio,
                  ok ? "met" : "MISSED");
    }
  }
  // A missed goal is printed, not an error: the figures are for reading.
  (void)met;
  return 0;
}
