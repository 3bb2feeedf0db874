#pragma once

#include <enchant.h>

// Enchant, loaded the first time a dictionary is asked for rather than when
// the program starts: it brings GLib's module loader with it, whose loading
// the window's first sight need not wait for. Each function below is the
// Enchant function of the same name; call them as en::enchant_dict_check(...).
// They are only reached through Load().
namespace en {

// Loads Enchant once for the whole process (the first call, on whichever
// thread, loads it; later ones return at once). False, then and on every
// later call, when the library or one of its functions cannot be found.
bool Load();

// The functions, bound by Load(); calling one before Load() returned true is
// a fault.
struct Functions {
#define TRANSLATE_ENCHANT_FUNCTION(name) decltype(&::name) name = nullptr;
#include "4_spelling/enchant_functions.inc"
#undef TRANSLATE_ENCHANT_FUNCTION
};
const Functions& Bound();

#define TRANSLATE_ENCHANT_FUNCTION(name)               \
  template <typename... Args>                          \
  inline auto name(Args&&... args) {                   \
    return Bound().name(static_cast<Args&&>(args)...); \
  }
#include "4_spelling/enchant_functions.inc"
#undef TRANSLATE_ENCHANT_FUNCTION

}  // namespace en
