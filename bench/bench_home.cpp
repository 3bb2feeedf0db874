/*
 * Redirects the home folders once per process, through function-local statics that run their setup
 * on the first call only.
 */
#include "bench/bench_home.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

const char* IsolateBenchHome() {
  // Never destroyed: the handler that removes the folder runs after statics
  // made later than it are gone.
  static const std::string* const home = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "translate-bench-home-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` is the real path from here on. Failure
    // aborts rather than letting the benchmark run on the user's own home.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    setenv("HOME", pattern.c_str(), 1);
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
      // Dropping "XDG_" gives each variable its own subfolder: XDG_CACHE_HOME becomes
      // "CACHE_HOME-home".
      const std::filesystem::path folder =
          std::filesystem::path(pattern) / (std::string(name).substr(4) + "-home");
      std::filesystem::create_directories(folder);
      setenv(name, folder.c_str(), 1);
    }
    return new std::string(pattern);
  }();
  static const bool removed_at_exit = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*home, ignored);
    });
    return true;
  }();
  (void)removed_at_exit;
  return home->c_str();
}
