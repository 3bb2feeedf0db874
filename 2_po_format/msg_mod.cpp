#include "2_po_format/msg_mod.h"

#include <limits>
#include <stdexcept>

#include "1_platform/ascii_text.h"
#include "1_platform/byte_scan.h"

namespace MsgMod {

using AsciiText::TrimSpaces;

std::string StripQuotes(const std::string& text) {
  const std::string_view trimmed = TrimSpaces(text);
  if (trimmed.size() < 2)
    throw std::invalid_argument("not a quoted string: \"" + std::string(trimmed) + "\"");
  return std::string(trimmed.substr(1, trimmed.size() - 2));
}

namespace {

// The position of the first byte at or after `from` that QuoteLines has to
// look at, or text.size(); everything before it is copied in one run.
// Translations are long runs of ordinary bytes, so this is where saving and
// loading spend their time.
// In a double-byte charset the search goes character by character, so that a
// trail byte is never taken for a backslash.
inline std::size_t FindSpecial(std::string_view text, std::size_t from, DoubleByte kind) {
  if (kind == DoubleByte::kNone) return ByteScan::Find<'"', '\\', '\r', '\n'>(text, from);
  std::size_t i = from;
  while (i < text.size()) {
    const std::size_t length = CharLength(kind, text, i);
    const char c = text[i];
    if (length == 1 && (c == '"' || c == '\\' || c == '\r' || c == '\n')) return i;
    i += length;
  }
  return text.size();
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text, std::string_view line_end,
                  DoubleByte charset) {
  out += '"';
  std::size_t backslashes = 0;  // length of the run of backslashes just copied
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const std::size_t run = FindSpecial(text, i, charset);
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
      out += '"';
      out += line_end;
      out += '"';
      backslashes = 0;
      i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
    }
  }
  if (backslashes % 2 == 1) out += '\\';
  out += '"';
}

std::string QuoteLines(const std::string& text, std::string_view line_end, DoubleByte charset) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendQuoted(out, text, line_end, charset);
  return out;
}

bool IsCanonicalQuoted(std::string_view piece, DoubleByte charset) {
  if (piece.size() < 2 || piece.front() != '"' || piece.back() != '"') return false;
  const std::string_view inner = piece.substr(1, piece.size() - 2);
  std::size_t backslashes = 0;  // length of the run of backslashes just passed
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const std::size_t special = FindSpecial(inner, i, charset);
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

namespace {

// The finding of highest precedence among those that hold.
std::string Verdict(bool lines_differ, bool escapes_differ, bool operators_differ) {
  if (operators_differ)
    return "the number of operators not matches\r\ncheck for %s,%d,... operators";
  if (escapes_differ)
    return "the number of escape characters not matches\r\ncheck for \\n,\\t,... escape "
           "characters";
  if (lines_differ) return "the number of lines not matches";
  return " seems working to me ";
}

}  // namespace

bool IsUntranslated(std::string_view translation) {
  return translation.find_first_not_of("\r\n") == std::string_view::npos;
}

std::string CheckMsg(const std::string& msgid, const std::string& msgstr) {
  return Verdict(CountOf(msgid, "\r\n") != CountOf(msgstr, "\r\n"),
                 CountOf(msgid, "\\") != CountOf(msgstr, "\\"),
                 CountOf(msgid, "%") != CountOf(msgstr, "%"));
}

std::string CheckMsg(QStringView msgid, QStringView msgstr) {
  // No character outside ASCII has a UTF-16 unit that is CR, LF, a backslash
  // or a percent sign, so counting units counts characters.
  return Verdict(msgid.count(u"\r\n") != msgstr.count(u"\r\n"),
                 msgid.count(u'\\') != msgstr.count(u'\\'),
                 msgid.count(u'%') != msgstr.count(u'%'));
}

}  // namespace MsgMod
