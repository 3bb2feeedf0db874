/*
 * Binds Enchant's functions on first use and keeps the outcome for the process, so that a failed
 * load is not tried again.
 */
#include "4_spelling/enchant_library.h"

#include "1_platform/shared_library.h"

namespace en {
namespace {

// The soname Debian's libenchant-2-2 installs, the one libenchant-2-dev links
// against.
constexpr char kLibrary[] = "libenchant-2.so.2";

const BoundFunctions<Functions>& Library() {
  // Initialised once even when several threads arrive together: the others wait until the binding
  // is done.
  static const BoundFunctions<Functions> bound =
      BindFunctions<Functions>(kLibrary, [](SharedLibrary& library, Functions& functions) {
#define TRANSLATE_ENCHANT_FUNCTION(name) library.Bind(functions.name, #name);
#include "4_spelling/enchant_functions.inc"
#undef TRANSLATE_ENCHANT_FUNCTION
      });
  return bound;
}

}  // namespace

bool Load() { return Library().failure.empty(); }

const Functions& Bound() { return Library().functions; }

}  // namespace en
