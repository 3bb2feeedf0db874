#pragma once

#include <string>

// A shared library opened at run time by its soname, and the functions bound
// from it, for libraries the program needs only once a feature is first used
// (the team memory's libpq, the local memory's SQLite, Enchant). The library
// stays loaded for the life of the process: what was made with it may
// outlive any owner.
class SharedLibrary {
 public:
  // Opens `soname` now. On failure, failure() says why.
  explicit SharedLibrary(const char* soname);

  // Binds `function` to the library's symbol `name`. Does nothing once a
  // step has failed; a missing symbol is the failure then.
  template <typename Function>
  void Bind(Function*& function, const char* name) {
    if (void* symbol = Symbol(name)) function = reinterpret_cast<Function*>(symbol);
  }

  // Why the library or one of the functions asked for could not be had
  // ("libpq.so.5 has no function PQexec"); empty while every step worked.
  const std::string& failure() const { return failure_; }

 private:
  void* Symbol(const char* name);

  const char* soname_;
  void* handle_ = nullptr;
  std::string failure_;
};

// What a library's functions came to: `functions` bound, and `failure` empty,
// when every step worked.
template <typename Functions>
struct BoundFunctions {
  Functions functions;
  std::string failure;
};

// Opens `soname` and binds `functions` by `bind_all(SharedLibrary&,
// Functions&)`, which calls Bind once for each.
template <typename Functions, typename BindAll>
BoundFunctions<Functions> BindFunctions(const char* soname, BindAll bind_all) {
  BoundFunctions<Functions> bound;
  SharedLibrary library(soname);
  bind_all(library, bound.functions);
  bound.failure = library.failure();
  return bound;
}
