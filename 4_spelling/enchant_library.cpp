#include "4_spelling/enchant_library.h"

#include <dlfcn.h>

#include <type_traits>

namespace en {
namespace {

// The soname Debian's libenchant-2-2 installs, the one libenchant-2-dev links
// against.
constexpr char kLibrary[] = "libenchant-2.so.2";

struct Loaded {
  Functions functions;
  bool bound = false;
};

Loaded LoadOnce() {
  Loaded loaded;
  // Kept for the life of the process: spellers are shared until it ends.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return loaded;
  bool all = true;
  auto bind = [&](auto& function, const char* name) {
    void* symbol = dlsym(library, name);
    all = all && symbol != nullptr;
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
  };
#define TRANSLATE_ENCHANT_FUNCTION(name) bind(loaded.functions.name, #name);
#include "4_spelling/enchant_functions.inc"
#undef TRANSLATE_ENCHANT_FUNCTION
  loaded.bound = all;
  return loaded;
}

const Loaded& Library() {
  static const Loaded loaded = LoadOnce();
  return loaded;
}

}  // namespace

bool Load() { return Library().bound; }

const Functions& Bound() { return Library().functions; }

}  // namespace en
