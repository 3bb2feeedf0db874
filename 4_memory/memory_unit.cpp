/*
 * Builds the label that tells the translator where a translation came from, with the file cut to
 * the last part of its path.
 */
#include "4_memory/memory_unit.h"

namespace {
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string MemoryOrigin::Text() const {
  switch (kind) {
    case Kind::kYours:
      return "yours: " + BaseName(file) + (date.empty() ? std::string() : ", " + date);
    case Kind::kImported:
      return "imported: " + BaseName(file);
    case Kind::kSystem:
      break;
  }
  // Only the system label names the domain instead of a file.
  return domain + " (system)";
}
