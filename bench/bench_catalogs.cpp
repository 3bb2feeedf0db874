/*
 * Supplies catalog files to the benchmarks, from a folder made on first use and removed at exit.
 */
#include "bench/bench_catalogs.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

const std::filesystem::path& Folder() {
  // The process id in the name keeps benchmarks running at the same time apart.
  static const struct Dir {
    std::filesystem::path path;
    Dir() {
      path =
          std::filesystem::temp_directory_path() / ("translate-bench-" + std::to_string(getpid()));
      std::filesystem::create_directories(path);
    }
    ~Dir() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } dir;
  return dir.path;
}

}  // namespace

std::string RealCatalog() {
  std::filesystem::path largest;
  std::error_code error;
  // With the error code, a missing locale folder yields no entries instead of throwing, and the
  // result is an empty string.
  for (const auto& entry :
       std::filesystem::directory_iterator("/usr/share/locale/ar/LC_MESSAGES", error))
    if (entry.path().extension() == ".mo" &&
        (largest.empty() || entry.file_size() > std::filesystem::file_size(largest)))
      largest = entry.path();
  if (largest.empty()) return std::string();
  FILE* pipe = popen(("msgunfmt '" + largest.string() + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::string();
  std::string po;
  char buffer[1 << 16];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) po.append(buffer, got);
  // A failed msgunfmt, or a shell that can't find it, exits non-zero, and whatever was read is
  // dropped.
  if (pclose(pipe) != 0) return std::string();
  return WithReferences(po, largest.stem().string() + ".c");
}

std::string WriteBenchFile(const std::string& name, const std::string& text) {
  const std::string path = (Folder() / name).string();
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned. Binary mode writes line ends unchanged.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}
