#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Finding the next of a few given bytes in a long text, the inner loop of
// reading and quoting catalogs.
namespace ByteScan {

// The position of the first byte at or after `from` that is one of `Bytes`,
// or text.size() when there is none. It looks at sixteen bytes at once where
// the processor allows, and stays inline because most runs are short lines,
// where a library call per line would cost more than the search.
template <char... Bytes>
inline std::size_t Find(std::string_view text, std::size_t from) {
  static_assert(sizeof...(Bytes) > 0);
  const char* const data = text.data();
  const std::size_t n = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i hits = (_mm_cmpeq_epi8(chunk, _mm_set1_epi8(Bytes)) | ...);
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < n; ++i)
    if (((data[i] == Bytes) || ...)) return i;
  return n;
}

}  // namespace ByteScan
