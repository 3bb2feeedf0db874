/*
 * Finds the local database and the team's server from environment variables.
 */
#include "4_memory/memory_location.h"

#include <cstdlib>

std::string DefaultMemoryPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // An unset, empty or relative value is passed over: "data" leads to the path under HOME.
  if (data && data[0] == '/') return std::string(data) + "/translate/memory.sqlite";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share/translate/memory.sqlite";
}

std::string MemoryServerUrl() {
  const char* url = std::getenv("TRANSLATE_MEMORY_URL");
  return url ? std::string(url) : std::string();
}
