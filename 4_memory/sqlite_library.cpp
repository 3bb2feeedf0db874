/*
 * Binds the SQLite functions listed in sqlite_functions.inc from the shared library on first use
 * and keeps the outcome, good or bad, for the whole process.
 */
#include "4_memory/sqlite_library.h"

#include <string>

#include "1_platform/shared_library.h"
#include "4_memory/memory_error.h"

namespace sq {
namespace {

// The soname Debian's libsqlite3-0 installs, the one libsqlite3-dev links
// against.
constexpr char kLibrary[] = "libsqlite3.so.0";

const BoundFunctions<Functions>& Library() {
  // A function's static is initialised once even when several threads arrive together, and later
  // calls get the same functions or the same failure text.
  static const BoundFunctions<Functions> bound =
      BindFunctions<Functions>(kLibrary, [](SharedLibrary& library, Functions& functions) {
// The list is included with this macro to make one Bind per function, so a function added to the
// list is bound here without further change.
#define TRANSLATE_SQLITE_FUNCTION(name) library.Bind(functions.name, #name);
#include "4_memory/sqlite_functions.inc"
#undef TRANSLATE_SQLITE_FUNCTION
      });
  return bound;
}

}  // namespace

void Load() {
  if (const std::string& failure = Library().failure; !failure.empty())
    throw MemoryUnavailable("the translation memory: " + failure);
}

const Functions& Bound() { return Library().functions; }

}  // namespace sq
