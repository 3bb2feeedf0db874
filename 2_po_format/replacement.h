#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One change to a text: the bytes from `begin` up to `end` give way to
// `bytes`. With begin == end it is an insertion before `begin`.
struct Replacement {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string bytes;
};

// `text` with every replacement applied and every other byte copied as it is.
// The replacements must be sorted by `begin` and must not overlap; an
// insertion may stand at the end of the replacement before it. Throws
// std::invalid_argument when they are out of order, overlap or reach past the
// end of the text.
std::string ApplyReplacements(std::string_view text, const std::vector<Replacement>& replacements);

// The bytes the replacements bring into `text`, for reserving the result.
// Throws std::invalid_argument, as ApplyReplacements does, when they are out
// of order, overlap or reach past the end of the text.
std::size_t ReplacementBytes(std::string_view text, const std::vector<Replacement>& replacements);
