/*
 * Loads libpq at run time and keeps its functions in one table for the process. Load reports a
 * failed loading, and Bound hands out the table without checking it.
 */
#include "4_memory/libpq_library.h"

#include <string>

#include "1_platform/shared_library.h"
#include "4_memory/memory_error.h"

namespace pq {
namespace {

// The soname Debian's libpq5 installs, the one libpq-dev links against.
constexpr char kLibrary[] = "libpq.so.5";

const BoundFunctions<Functions>& Library() {
  // A local static is initialised once even when several threads arrive together, and a failure is
  // kept in it too, so loading is not tried again.
  static const BoundFunctions<Functions> bound =
      BindFunctions<Functions>(kLibrary, [](SharedLibrary& library, Functions& functions) {
#define TRANSLATE_PQ_FUNCTION(name) library.Bind(functions.name, #name);
#include "4_memory/libpq_functions.inc"
#undef TRANSLATE_PQ_FUNCTION
      });
  return bound;
}

}  // namespace

void Load() {
  if (const std::string& failure = Library().failure; !failure.empty())
    throw MemoryUnavailable("the team memory: " + failure);
}

const Functions& Bound() { return Library().functions; }

}  // namespace pq
