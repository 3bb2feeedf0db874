// File > Save after one edit in catalogs of 10 and 100 MB: the session's save
// beside its bare work, one compose and one write of the text, and beside the
// steps a save took when it composed the text for each of its checks, the
// write and the check of the saved file, and read the file back to stamp it.
//
// Before each save another program changes the file's size, so that the
// check for changes on disk is settled by the size alone: reading and hashing
// a file of the same size is the one read a save may make, and it is left out
// of every figure here.
#include <benchmark/benchmark.h>

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "1_platform/text_file_service.h"
#include "3_catalog/pot_mod.h"
#include "4_session/editing_session.h"
#include "bench/bench_catalogs.h"
#include "bench/ratio_reporter.h"
#include "tests/catalogs/test_catalogs.h"

namespace {

constexpr int kSizesMb[] = {10, 100};

std::string CatalogOf(int mb) {
  const std::size_t bytes = static_cast<std::size_t>(mb) << 20;
  const std::string block = ManyEntries(2001);
  std::string text;
  text.reserve(bytes + block.size());
  while (text.size() < bytes) text += block;
  return text;
}

// One session at a time, with one translation edited: a 100 MB catalog is
// big enough.
EditingSession& Edited(int mb) {
  static std::unique_ptr<EditingSession> session;
  static int which = -1;
  if (which != mb) {
    session.reset();
    const std::string path = WriteBenchFile("save-" + std::to_string(mb) + ".po", CatalogOf(mb));
    session = std::make_unique<EditingSession>("UTF-8");
    session->Open(path);
    session->Show(7);
    session->Store("edited");
    which = mb;
  }
  return *session;
}

int SizeArg(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// Another program's change: one byte more, so that the size tells.
void ChangeSizeOnDisk(const std::string& path) {
  if (FILE* file = std::fopen(path.c_str(), "ab")) {
    std::fputc('\n', file);
    std::fclose(file);
  }
}

void WriteText(const std::string& path, const std::string& text) {
  FileSystemObject fso;
  WritableFile file = fso.createtextfile(path);
  file.write(text);
  file.Close();
}

// The bare work: the text composed once and written once.
void ComposeAndWrite(benchmark::State& state) {
  EditingSession& session = Edited(SizeArg(state));
  const std::string& path = session.catalog().PoPath;
  for (auto _ : state) WriteText(path, PotMod::ComposePo(session.catalog()));
}

// What a save did before: the checks composed the text twice, the write once
// more, the stamp read the file back and hashed it byte by byte, and the check
// of the saved file composed it a fourth time.
std::uint64_t ByteByByteHash(const std::string& content) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char byte : content) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

void SaveComposingForEachStep(benchmark::State& state) {
  EditingSession& session = Edited(SizeArg(state));
  const std::string& path = session.catalog().PoPath;
  for (auto _ : state) {
    state.PauseTiming();
    ChangeSizeOnDisk(path);
    state.ResumeTiming();
    session.CheckSave();
    session.CheckSave();
    PotMod::SavePo(path, session.catalog());
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    std::string content(static_cast<std::size_t>(file.size()), '\0');
    file.read(content.data(), file.size());
    benchmark::DoNotOptimize(ByteByByteHash(content));
    benchmark::DoNotOptimize(PotMod::ComposePo(session.catalog()));
  }
}

// The save as the window runs it now, handing the text on to the check of
// the saved file.
void Save(benchmark::State& state) {
  EditingSession& session = Edited(SizeArg(state));
  const std::string& path = session.catalog().PoPath;
  for (auto _ : state) {
    state.PauseTiming();
    ChangeSizeOnDisk(path);
    state.ResumeTiming();
    std::string written;
    session.Save([] { return true; }, &written);
    benchmark::DoNotOptimize(written.data());
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int mb : kSizesMb) b->Arg(mb);
}

BENCHMARK(ComposeAndWrite)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(SaveComposingForEachStep)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(Save)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<RatioReporter::Ratio> ratios;
  for (const std::string mb : {"10", "100"}) {
    const std::string runs = "/" + mb + "/iterations:6";
    ratios.push_back({"Save" + runs, "ComposeAndWrite" + runs, 1.5});
    // The old way, for comparison: no goal of its own.
    ratios.push_back({"SaveComposingForEachStep" + runs, "ComposeAndWrite" + runs, 99});
  }
  RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
