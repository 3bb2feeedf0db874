/*
 * Loads a library and looks up its functions through dlopen and dlsym, keeping the first failure's
 * text.
 */
#include "1_platform/shared_library.h"

#include <dlfcn.h>

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
  // RTLD_NOW resolves the library's own undefined functions here, so a missing one fails at load.
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    failure_ = std::string(soname) + " cannot be loaded: " + (why ? why : "unknown");
  }
}

void* SharedLibrary::Symbol(const char* name) {
  if (!failure_.empty()) return nullptr;
  void* symbol = dlsym(handle_, name);
  if (symbol == nullptr) failure_ = std::string(soname_) + " has no function " + name;
  return symbol;
}
