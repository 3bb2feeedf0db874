#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "1_platform/file_error.h"

// Telling a binary file from a catalog by its first bytes, before reading it
// whole: a sparse file of gigabytes would otherwise be read into memory only
// to be refused.

// How much of a file Open looks at first: 1 MiB.
inline constexpr std::size_t kBinaryProbeBytes = std::size_t{1} << 20;

// Reading: the first kBinaryProbeBytes of the file hold a NUL byte outside a
// quoted string, which no catalog does (gettext reads a NUL inside one).
class NotACatalog : public FileError {
 public:
  explicit NotACatalog(const std::string& path)
      : FileError(path, "a NUL byte outside a quoted string: not a catalog") {}
};

// True when `head` holds a NUL byte outside every quoted string. A quoted
// string opens and closes with a double quote on one line, a backslash
// escaping the character after it; one that the line (or `head`) ends
// before it closes holds nothing inside, since gettext would not read it.
// Comment lines are lines like any other: a NUL inside their quotes counts as
// quoted, any other NUL as outside.
bool HoldsNulOutsideQuotes(std::string_view head);
