// make_catalog: prints a test catalog for the scripts.
//   make_catalog generated [ENTRIES]   the benchmark catalog (2001 entries)
//   make_catalog large [ENTRIES]       a catalog shaped like a big real one (100000)
//   make_catalog plain ENTRIES         plain entries "id i" -> "old i"
//   make_catalog references SOURCE     standard input with a reference line
//                                      before every entry but the header
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/catalogs/test_catalogs.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: make_catalog generated [ENTRIES] | large [ENTRIES] | plain ENTRIES | "
               "references SOURCE\n");
  return 2;
}

bool ParseCount(const char* text, int& count) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > 10'000'000) return false;
  count = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc >= 2 ? argv[1] : "";
  std::string out;
  int count = 2001;
  if (command == "generated" && argc <= 3) {
    if (argc == 3 && !ParseCount(argv[2], count)) return Usage();
    out = GeneratedCatalog(count);
  } else if (command == "large" && argc <= 3) {
    count = 100000;
    if (argc == 3 && !ParseCount(argv[2], count)) return Usage();
    out = LargeCatalog(count);
  } else if (command == "plain" && argc == 3) {
    if (!ParseCount(argv[2], count)) return Usage();
    out = ManyEntries(count);
  } else if (command == "references" && argc == 3) {
    std::ios::sync_with_stdio(false);
    const std::string in(std::istreambuf_iterator<char>(std::cin), {});
    out = WithReferences(in, argv[2]);
  } else {
    return Usage();
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}
