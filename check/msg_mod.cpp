#include "check/msg_mod.h"

#include <limits>
#include <stdexcept>

namespace MsgMod {

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string_view();
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string StripQuotes(const std::string& text) {
  const std::string_view trimmed = TrimSpaces(text);
  if (trimmed.size() < 2)
    throw std::invalid_argument("not a quoted string: \"" + std::string(trimmed) + "\"");
  return std::string(trimmed.substr(1, trimmed.size() - 2));
}

namespace {

// The bytes QuoteLines has to look at; everything else is copied in runs.
constexpr bool IsSpecial(char c) { return c == '"' || c == '\\' || c == '\r' || c == '\n'; }

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t backslashes = 0;  // length of the run of backslashes just copied
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    std::size_t run = i;
    while (run < n && !IsSpecial(text[run])) ++run;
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
  std::size_t backslashes = 0;
  for (std::size_t i = 1; i + 1 < piece.size(); ++i) {
    const char c = piece[i];
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '\r' || c == '\n') return false;
    if (c == '"' && backslashes % 2 == 0) return false;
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
    verdict = "the number of escape characters not matches\r\ncheck for \\n,\\t,... escape characters";
  if (CountOf(msgid, "%") != CountOf(msgstr, "%"))
    verdict = "the number of operators not matches\r\ncheck for %s,%d,... operators";
  if (verdict.empty()) verdict = " seems working to me ";
  return verdict;
}

}  // namespace MsgMod
