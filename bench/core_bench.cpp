// Loading, composing and saving a 2001-entry catalog, each beside the bare
// operation it should stay close to: reading the file, copying the text once,
// and replacing the file through QSaveFile.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "catalog/catalog.h"
#include "catalog/pot_mod.h"

namespace {

// About 400 KB: 2001 entries with comments, references, a two-line msgid and
// a two-line translation each.
std::string GeneratedCatalog() {
  std::string text = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (int i = 0; i < 2001; ++i) {
    const std::string n = std::to_string(i);
    text += "\n#. Shown in the status bar\n#: src/module" + n + ".c:" + n +
            "\n#, c-format\nmsgid \"\"\n\"" + std::string(50, 'a') + " %s " + n + "\\n\"\n\"" +
            std::string(30, 'b') + "\"\nmsgstr \"\"\n\"" + std::string(50, 'c') + " %s\\n\"\n\"" +
            std::string(30, 'd') + "\"\n";
  }
  return text;
}

class Fixture {
 public:
  Fixture() {
    dir_ = std::filesystem::temp_directory_path() / ("translate-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "catalog.po").string();
    out_path_ = (dir_ / "saved.po").string();
    std::ofstream(path_, std::ios::binary) << GeneratedCatalog();
    PotMod::LoadPo(path_, *catalog_);
  }
  ~Fixture() { std::filesystem::remove_all(dir_); }
  const std::string& path() const { return path_; }
  const std::string& out_path() const { return out_path_; }
  Catalog& catalog() { return *catalog_; }

 private:
  std::filesystem::path dir_;
  std::string path_, out_path_;
  std::unique_ptr<Catalog> catalog_ = std::make_unique<Catalog>();
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_BareRead(benchmark::State& state) {
  for (auto _ : state) {
    QFile file(QString::fromStdString(Shared().path()));
    file.open(QIODevice::ReadOnly);
    std::string text(static_cast<std::size_t>(file.size()), '\0');
    file.read(text.data(), file.size());
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_BareRead);

void BM_LoadPo(benchmark::State& state) {
  auto catalog = std::make_unique<Catalog>();
  for (auto _ : state) PotMod::LoadPo(Shared().path(), *catalog);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(catalog->PoText.size()));
}
BENCHMARK(BM_LoadPo);

void BM_CopyText(benchmark::State& state) {
  for (auto _ : state) {
    std::string copy = Shared().catalog().PoText;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyText);

void BM_ComposePo(benchmark::State& state) {
  Catalog& catalog = Shared().catalog();
  for (auto _ : state) benchmark::DoNotOptimize(PotMod::ComposePo(catalog));
}
BENCHMARK(BM_ComposePo);

void BM_BareSave(benchmark::State& state) {
  const std::string& text = Shared().catalog().PoText;
  for (auto _ : state) {
    QSaveFile file(QString::fromStdString(Shared().out_path()));
    file.open(QIODevice::WriteOnly);
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.commit();
  }
}
BENCHMARK(BM_BareSave);

void BM_SavePo(benchmark::State& state) {
  for (auto _ : state) PotMod::SavePo(Shared().out_path(), Shared().catalog());
}
BENCHMARK(BM_SavePo);

}  // namespace

BENCHMARK_MAIN();
