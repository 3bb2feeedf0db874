#pragma once

#include <sqlite3.h>

// SQLite, loaded the first time the local memory opens its database rather
// than when the program starts, so that the window's first sight does not
// wait for it. Each function below is the SQLite function of the same name;
// call them as sq::sqlite3_step(...). They are only reached through Load().
namespace sq {

// Loads SQLite once for the whole process (the first call, on whichever
// thread, loads it; later ones return at once). Throws MemoryUnavailable
// saying why when the library or one of its functions cannot be found, then
// and on every later call.
void Load();

// The functions, bound by Load(); calling one before Load() returned is a
// fault.
struct Functions {
#define TRANSLATE_SQLITE_FUNCTION(name) decltype(&::name) name = nullptr;
#include "4_memory/sqlite_functions.inc"
#undef TRANSLATE_SQLITE_FUNCTION
};
const Functions& Bound();

#define TRANSLATE_SQLITE_FUNCTION(name)                \
  template <typename... Args>                          \
  inline auto name(Args&&... args) {                   \
    return Bound().name(static_cast<Args&&>(args)...); \
  }
#include "4_memory/sqlite_functions.inc"
#undef TRANSLATE_SQLITE_FUNCTION

}  // namespace sq
