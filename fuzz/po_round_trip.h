#pragma once

// The promises that loading and saving make about any text whatever, checked
// on one input. The fuzz target aborts on the first broken promise; the
// regression tests replay the inputs that once broke one. Keeping both on one
// checker means a replayed crash is judged exactly as the fuzzer judged it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "3_catalog/catalog.h"

namespace po_fuzz {

// Catalogs are too big for the stack and too slow to allocate per input, so
// one set is made once and reused. Each check reads into them afresh, so a
// catalog always meets an input with the tables of the one before.
struct Workspace {
  std::unique_ptr<Catalog> first = std::make_unique<Catalog>();
  std::unique_ptr<Catalog> second = std::make_unique<Catalog>();
};

// FNV-1a of `bytes`, and a mixer that spreads a hash's bits; both fixed, so
// that the same input always takes the same path.
std::uint64_t Fnv1a(std::string_view bytes);
std::uint64_t Mix(std::uint64_t x);

// Checks every promise on `bytes`; returns what broke, or "" when all held.
// With `file_prefix`, loading and saving also go through real files, whose
// paths are the prefix followed by "in.po" and "out.po"; each is removed
// after use.
std::string CheckRoundTrip(std::string_view bytes, Workspace& ws,
                           const std::string* file_prefix = nullptr);

// Checks that ReadPlainLine agrees with the exact line tools (LineAt,
// ClassifyLine, PieceText, the NUL search, IsCanonicalQuoted) at every line
// start of `text` and at every double quote; returns the first disagreement,
// or "".
std::string CheckPlainLines(std::string_view text);

// Checks that reading `text` in `parts` parts (ScanPoInParts) gives exactly
// what reading it as a whole gives: the same records, forms, listed entries,
// header, charset and tables, or the same failure; returns the first
// difference, or "".
std::string CheckReadInParts(std::string_view text, std::size_t parts);

}  // namespace po_fuzz
