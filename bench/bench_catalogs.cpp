#include "bench/bench_catalogs.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

const std::filesystem::path& Folder() {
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

std::string GeneratedCatalog(int entries) {
  std::string text = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (int i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    text += "\n#: src/module" + n + ".c:" + n + "\n#, c-format\nmsgid \"\"\n\"" +
            std::string(40, 'a') + " %s " + n + "\\n\"\n\"" + std::string(20, 'b') +
            "\"\nmsgstr \"\"\n\"" + std::string(40, 'c') + " %s\\n\"\n\"" + std::string(20, 'd') +
            "\"\n";
  }
  return text;
}

std::string RealCatalog() {
  std::filesystem::path largest;
  std::error_code error;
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
  if (pclose(pipe) != 0) return std::string();
  // Every entry but the header gets a reference line, as extracted catalogs have.
  std::string text;
  text.reserve(po.size() + po.size() / 8);
  int entry = 0;
  bool header_seen = false;
  std::size_t start = 0;
  while (start < po.size()) {
    std::size_t end = po.find('\n', start);
    end = end == std::string::npos ? po.size() : end + 1;
    const std::string_view line(po.data() + start, end - start);
    if (line.rfind("msgid ", 0) == 0 || line.rfind("msgctxt ", 0) == 0) {
      if (header_seen)
        text += "#: " + largest.stem().string() + ".c:" + std::to_string(++entry) + "\n";
      header_seen = true;
    }
    text += line;
    start = end;
  }
  return text;
}

std::string WriteBenchFile(const std::string& name, const std::string& text) {
  const std::string path = (Folder() / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}
