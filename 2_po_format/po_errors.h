#pragma once

#include <stdexcept>
#include <string>

#include "1_platform/file_error.h"

// The ways reading and composing a catalog fail, each a type of its own so
// that callers tell them apart by kind rather than by message. Every what()
// names the file (the path the caller gave, which may be empty for a text
// read from memory) and says why. Anything else that escapes the reader or
// the writer is an internal error, or std::bad_alloc.

// Reading: the text holds no entry besides the header, an empty text
// included.
class NoEntries : public FileError {
 public:
  explicit NoEntries(const std::string& path)
      : FileError(path, "no entry in the file besides the header") {}
};

// Reading: the text is longer than a catalog can describe (kMaxPoTextSize).
class TextTooLarge : public FileError {
 public:
  explicit TextTooLarge(const std::string& path) : FileError(path, "the file is too large") {}
};

// Composing: no catalog has been read.
class NothingToSave : public FileError {
 public:
  explicit NothingToSave(const std::string& path)
      : FileError(path, "nothing to save: no catalog has been read") {}
};

// Composing: the tables no longer belong to PoText. PoText was set or changed
// after reading, or the last reading into this catalog failed after clearing
// its tables; writing the tables into that text could put translations into
// the wrong entries or blank them.
class CatalogOutOfStep : public FileError {
 public:
  explicit CatalogOutOfStep(const std::string& path)
      : FileError(path, "the catalog's tables were not read from its text; read the file again") {}
};

// Composing: a translation that the catalog's double-byte charset cannot
// quote, because a lead byte of that charset stands without its trail byte
// (see IsWellFormed): written out, it would swallow the closing quote.
class UnquotableTranslation : public FileError {
 public:
  UnquotableTranslation(const std::string& path, int slot)
      : FileError(path, "the translation of entry " + std::to_string(slot) +
                            " is not well formed in the catalog's charset"),
        slot_(slot) {}
  int slot() const noexcept { return slot_; }

 private:
  int slot_;
};
