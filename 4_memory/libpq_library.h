#pragma once

#include <libpq-fe.h>

// libpq, loaded the first time the team memory is used rather than at start:
// it brings Kerberos, LDAP and TLS with it, whose loading every start of the
// editor would pay for although most translators never set a team server.
// Each function below is the libpq function of the same name; call them as
// pq::PQexec(...). They are only reached through Load().
namespace pq {

// Loads libpq once for the whole process (the first call, on whichever
// thread, loads it; later ones return at once). Throws MemoryUnavailable
// saying why when the library or one of its functions cannot be found, then
// and on every later call.
void Load();

// The functions, bound by Load(); calling one before Load() returned is a
// fault.
struct Functions {
#define TRANSLATE_PQ_FUNCTION(name) decltype(&::name) name = nullptr;
#include "4_memory/libpq_functions.inc"
#undef TRANSLATE_PQ_FUNCTION
};
const Functions& Bound();

#define TRANSLATE_PQ_FUNCTION(name)                    \
  template <typename... Args>                          \
  inline auto name(Args&&... args) {                   \
    return Bound().name(static_cast<Args&&>(args)...); \
  }
#include "4_memory/libpq_functions.inc"
#undef TRANSLATE_PQ_FUNCTION

}  // namespace pq
