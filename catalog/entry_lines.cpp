/*
 * Splits a PO text into lines and entries, and reads the comments, flags and msgctxt of a single
 * entry. LinesOf does the splitting for both EntryRanges and ReadEntryLines; its offsets count
 * from the start of the text passed in, so a range can be applied directly to that text. Blank
 * lines divide entries in EntryRanges, while ReadEntryLines just skips them.
 */
#include "catalog/entry_lines.h"

#include <cstring>

#include "platform/ascii_text.h"

namespace {

using AsciiText::StartsWithKeyword;
using AsciiText::TrimSpaces;

std::string_view ContentOf(std::string_view text, const TextLine& line) {
  return text.substr(line.start, line.content_end - line.start);
}

bool IsBlank(std::string_view text, const TextLine& line) {
  return TrimSpaces(ContentOf(text, line)).empty();
}

bool IsReference(std::string_view trimmed) {
  return trimmed.size() >= 2 && trimmed[0] == '#' && trimmed[1] == ':';
}

// The text of a quoted piece less its first and last character, or nothing
// when it is too short to have both.
bool Unquote(std::string_view piece, std::string& out) {
  const std::string_view trimmed = TrimSpaces(piece);
  if (trimmed.size() < 2) return false;
  // The outer two characters go whatever they are, and escapes inside stay as written.
  out.append(trimmed.substr(1, trimmed.size() - 2));
  return true;
}

}  // namespace

// For "ab\r\ncd" the first line has start 0, content_end 2 and next 4, the second 4, 6 and 6. An
// empty range gives no lines.
std::vector<TextLine> LinesOf(std::string_view text, std::size_t begin, std::size_t end) {
  std::vector<TextLine> lines;
  std::size_t pos = begin;
  while (pos < end) {
    const void* lf = std::memchr(text.data() + pos, '\n', end - pos);
    TextLine line;
    line.start = pos;
    std::size_t stop =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) : end;
    line.next = lf ? stop + 1 : end;
    if (stop > pos && text[stop - 1] == '\r') --stop;
    line.content_end = stop;
    lines.push_back(line);
    pos = line.next;
  }
  return lines;
}

std::vector<EntryRange> EntryRanges(std::string_view text, std::size_t limit) {
  const std::vector<TextLine> lines = LinesOf(text, 0, text.size());
  std::size_t i = 0;
  while (i < lines.size() && !IsReference(TrimSpaces(ContentOf(text, lines[i])))) ++i;
  std::vector<EntryRange> ranges;
  if (i == lines.size()) return ranges;

  // Comment lines right above the first reference line describe its entry.
  std::size_t first = i;
  // Stops at a blank line or one that is no comment, which keeps the header's lines out of the
  // first entry.
  while (first > 0) {
    const std::string_view above = TrimSpaces(ContentOf(text, lines[first - 1]));
    if (above.empty() || above[0] != '#') break;
    --first;
  }
  EntryRange current{lines[first].start, lines[i].next};
  bool after_blank = false;
  for (; i < lines.size(); ++i) {
    if (IsBlank(text, lines[i])) {
      after_blank = true;
      continue;
    }
    // A new entry opens only when a non-blank line follows the gap, so blank lines at the end of
    // the text add no empty entry.
    if (after_blank) {
      ranges.push_back(current);
      if (ranges.size() == limit) return ranges;
      current.begin = lines[i].start;
      after_blank = false;
    }
    current.end = lines[i].next;
  }
  // No later entry follows to close the last one, so it is added here.
  ranges.push_back(current);
  return ranges;
}

std::vector<std::string> FlagsOfLine(std::string_view trimmed_line) {
  // gettext ends a flag at a comma or at white space alike, so that
  // "#, fuzzy c-format" holds two flags, and msgfmt leaves that entry out.
  constexpr std::string_view kSeparators = ", \t\r\n\f\v";
  std::vector<std::string> flags;
  // substr throws when its start lies past the end, so a line shorter than the "#," mark is
  // clamped to its own length.
  std::string_view rest = trimmed_line.substr(std::min<std::size_t>(2, trimmed_line.size()));
  for (;;) {
    const std::size_t start = rest.find_first_not_of(kSeparators);
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    // The last flag has no separator after it; min turns npos into the remaining length.
    const std::size_t end = std::min(rest.find_first_of(kSeparators), rest.size());
    flags.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  return flags;
}

EntryLines ReadEntryLines(std::string_view text) {
  EntryLines result;
  const std::vector<TextLine> lines = LinesOf(text, 0, text.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view t = TrimSpaces(ContentOf(text, lines[i]));
    if (t.empty()) continue;
    if (IsReference(t)) {
      result.has_reference = true;
    } else if (t[0] == '#') {
      result.comments.emplace_back(t);
      if (t.size() >= 2 && t[1] == ',')
        for (std::string& flag : FlagsOfLine(t)) {
          // Compared before the move takes the flag's text; |= keeps an earlier line's fuzzy when
          // later lines lack it.
          result.fuzzy |= flag == "fuzzy";
          result.flags.push_back(std::move(flag));
        }
    } else if (StartsWithKeyword(t, "msgctxt") && !result.has_msgctxt) {
      std::string context;
      if (!Unquote(t.substr(7), context)) continue;
      // Continuation lines are consumed by moving i on, up to the first line that does not begin
      // with a quote.
      while (i + 1 < lines.size()) {
        const std::string_view next = TrimSpaces(ContentOf(text, lines[i + 1]));
        if (next.empty() || next[0] != '"') break;
        context += "\r\n";
        if (!Unquote(next, context)) break;
        ++i;
      }
      result.msgctxt = std::move(context);
      result.has_msgctxt = true;
    }
  }
  return result;
}
