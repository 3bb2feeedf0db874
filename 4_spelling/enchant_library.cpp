#include "4_spelling/enchant_library.h"

#include "1_platform/shared_library.h"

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
  SharedLibrary library(kLibrary);
#define TRANSLATE_ENCHANT_FUNCTION(name) library.Bind(loaded.functions.name, #name);
#include "4_spelling/enchant_functions.inc"
#undef TRANSLATE_ENCHANT_FUNCTION
  loaded.bound = library.failure().empty();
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
