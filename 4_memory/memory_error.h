#pragma once

#include <stdexcept>
#include <string>

// A failure of the translation memory. what() says which store or file failed
// and why; it never holds a password.
class MemoryError : public std::runtime_error {
 public:
  explicit MemoryError(const std::string& what) : std::runtime_error(what) {}
};

// The store cannot be reached or used: a server that is down, refuses the
// login or does not answer within the time limit, a database that cannot be
// opened. The memory falls back to another store or turns itself off.
class MemoryUnavailable : public MemoryError {
 public:
  using MemoryError::MemoryError;
};

// The disk holding the store is full: the memory turns itself off for the
// rest of the session.
class MemoryFull : public MemoryError {
 public:
  using MemoryError::MemoryError;
};

// The database file is damaged: it fails to open as a database or fails its
// integrity check.
class MemoryDamaged : public MemoryError {
 public:
  using MemoryError::MemoryError;
};

// A write that could not go through because another editor held the
// database longer than the busy timeout. Nothing was written.
class MemoryBusy : public MemoryError {
 public:
  using MemoryError::MemoryError;
};

// A query of the team's server took longer than its time limit and was
// stopped; the connection goes on.
class MemoryTimeout : public MemoryError {
 public:
  using MemoryError::MemoryError;
};

// A compiled catalog (.mo) or a TMX file that cannot be read as one.
class MemoryFormatError : public MemoryError {
 public:
  MemoryFormatError(const std::string& path, const std::string& cause)
      : MemoryError(path + ": " + cause) {}
};
