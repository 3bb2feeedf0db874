#include "4_memory/sqlite_library.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "4_memory/memory_error.h"

namespace sq {
namespace {

// The soname Debian's libsqlite3-0 installs, the one libsqlite3-dev links
// against.
constexpr char kLibrary[] = "libsqlite3.so.0";

struct Loaded {
  Functions functions;
  // Why loading failed; empty once every function is bound.
  std::string failure;
};

Loaded LoadOnce() {
  Loaded loaded;
  // Kept for the life of the process: stores may outlive any owner.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    loaded.failure = std::string(kLibrary) + " cannot be loaded: " + (why ? why : "unknown");
    return loaded;
  }
  auto bind = [&](auto& function, const char* name) {
    if (!loaded.failure.empty()) return;
    void* symbol = dlsym(library, name);
    if (symbol == nullptr)
      loaded.failure = std::string(kLibrary) + " has no function " + name;
    else
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
  };
#define TRANSLATE_SQLITE_FUNCTION(name) bind(loaded.functions.name, #name);
#include "4_memory/sqlite_functions.inc"
#undef TRANSLATE_SQLITE_FUNCTION
  return loaded;
}

const Loaded& Library() {
  static const Loaded loaded = LoadOnce();
  return loaded;
}

}  // namespace

void Load() {
  if (const std::string& failure = Library().failure; !failure.empty())
    throw MemoryUnavailable("the translation memory: " + failure);
}

const Functions& Bound() { return Library().functions; }

}  // namespace sq
