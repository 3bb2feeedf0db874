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

// The position of the first byte at or after `from` that is a quote, a
// backslash or a control byte below 0x0E (among them LF, CR and NUL), or
// text.size() when there is none: the stops of a quoted string, found with
// fewer comparisons than Find<'"', '\\', '\n', '\r', '\0'> makes, for the
// price of stopping at the rarer control bytes, such as TAB, as well.
inline std::size_t FindStringStop(std::string_view text, std::size_t from) {
  const char* const data = text.data();
  const std::size_t n = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i control = _mm_set1_epi8(0x0D);
  for (; i + 16 <= n; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
                     _mm_cmpeq_epi8(_mm_min_epu8(chunk, control), chunk));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == '"' || c == '\\' || c <= 0x0D) return i;
  }
  return n;
}

}  // namespace ByteScan
