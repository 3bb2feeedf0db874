#include "4_memory/libpq_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "4_memory/memory_error.h"

namespace pq {
namespace {

// The soname Debian's libpq5 installs, the one libpq-dev links against.
constexpr char kLibrary[] = "libpq.so.5";

struct Loaded {
  Functions functions;
  // Why loading failed; empty once every function is bound.
  std::string failure;
};

Loaded LoadOnce() {
  Loaded loaded;
  // Kept for the life of the process: connections may outlive any owner.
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
#define TRANSLATE_PQ_FUNCTION(name) bind(loaded.functions.name, #name);
#include "4_memory/libpq_functions.inc"
#undef TRANSLATE_PQ_FUNCTION
  return loaded;
}

const Loaded& Library() {
  static const Loaded loaded = LoadOnce();
  return loaded;
}

}  // namespace

void Load() {
  if (const std::string& failure = Library().failure; !failure.empty())
    throw MemoryUnavailable("the team memory: " + failure);
}

const Functions& Bound() { return Library().functions; }

}  // namespace pq
