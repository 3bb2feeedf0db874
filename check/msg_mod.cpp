#include "check/msg_mod.h"

#include <limits>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ascii_text.h"

namespace MsgMod {

using AsciiText::TrimSpaces;

std::string StripQuotes(const std::string& text) {
  const std::string_view trimmed = TrimSpaces(text);
  if (trimmed.size() < 2)
    throw std::invalid_argument("not a quoted string: \"" + std::string(trimmed) + "\"");
  return std::string(trimmed.substr(1, trimmed.size() - 2));
}

namespace {

// The bytes QuoteLines has to look at; everything else is copied in runs.
constexpr bool IsSpecial(char c) { return c == '"' || c == '\\' || c == '\r' || c == '\n'; }

// The position of the first special byte at or after `from`, or text.size().
// Translations are long runs of ordinary bytes, so this is where saving and
// loading spend their time: it looks at sixteen bytes at once where it can.
std::size_t FindSpecial(std::string_view text, std::size_t from) {
  const char* const data = text.data();
  const std::size_t n = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
                     _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (i < n && !IsSpecial(data[i])) ++i;
  return i;
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t backslashes = 0;  // length of the run of backslashes just copied
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const std::size_t run = FindSpecial(text, i);
    if (run > i) {
      out.append(text.data() + i, run - i);
      backslashes = 0;
      i = run;
      if (i == n) break;
    }
    const char c = text[i];
    if (c == '\\') {
      out += '\\';
      ++backslashes;
      ++i;
    } else if (c == '"') {
      if (backslashes % 2 == 0) out += '\\';
      out += '"';
      backslashes = 0;
      ++i;
    } else {  // a line break: CR LF, or a lone CR or LF
      if (backslashes % 2 == 1) out += '\\';
      out += "\"\r\n\"";
      backslashes = 0;
      i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
    }
  }
  if (backslashes % 2 == 1) out += '\\';
  out += '"';
}

std::string QuoteLines(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendQuoted(out, text);
  return out;
}

bool IsCanonicalQuoted(std::string_view piece) {
  if (piece.size() < 2 || piece.front() != '"' || piece.back() != '"') return false;
  const std::string_view inner = piece.substr(1, piece.size() - 2);
  std::size_t backslashes = 0;  // length of the run of backslashes just passed
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const std::size_t special = FindSpecial(inner, i);
    if (special > i) backslashes = 0;
    if (special == inner.size()) break;
    i = special;
    const char c = inner[i];
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '\r' || c == '\n') return false;
    if (backslashes % 2 == 0) return false;  // a quote nothing escapes
    backslashes = 0;
  }
  return backslashes % 2 == 0;
}

std::int32_t CountOf(const std::string& text, const std::string& find) {
  if (find.empty() || find.size() > text.size()) return 0;
  std::int32_t count = 0;
  for (std::size_t at = text.find(find); at != std::string::npos;
       at = text.find(find, at + find.size())) {
    if (count == std::numeric_limits<std::int32_t>::max()) break;
    ++count;
  }
  return count;
}

std::string CheckMsg(const std::string& msgid, const std::string& msgstr) {
  std::string verdict;
  if (CountOf(msgid, "\r\n") != CountOf(msgstr, "\r\n"))
    verdict = "the number of lines not matches";
  if (CountOf(msgid, "\\") != CountOf(msgstr, "\\"))
    verdict =
        "the number of escape characters not matches\r\ncheck for \\n,\\t,... escape characters";
  if (CountOf(msgid, "%") != CountOf(msgstr, "%"))
    verdict = "the number of operators not matches\r\ncheck for %s,%d,... operators";
  if (verdict.empty()) verdict = " seems working to me ";
  return verdict;
}

}  // namespace MsgMod
