/*
 * Works out the edits that set or clear an entry's fuzzy flag, without changing the text itself. A
 * first pass prepares the removals and learns whether the flag is there at all; they are returned
 * only for clearing, and an entry already in the wanted state gives no edits. Setting takes one
 * edit, in the last flag line or as a new line.
 */
#include "catalog/fuzzy_flag.h"

#include <algorithm>

#include "platform/ascii_text.h"

namespace {

using AsciiText::StartsWithKeyword;
using AsciiText::TrimSpaces;

bool IsFlagLine(std::string_view t) { return t.size() >= 2 && t[0] == '#' && t[1] == ','; }

std::string FlagLine(const std::vector<std::string>& flags) {
  std::string line = "#,";
  for (std::size_t i = 0; i < flags.size(); ++i) {
    line += i == 0 ? " " : ", ";
    line += flags[i];
  }
  return line;
}

std::string_view LineEndOf(std::string_view text, const TextLine& line) {
  return text.substr(line.content_end, line.next - line.content_end);
}

}  // namespace

std::vector<TextEdit> FuzzyFlagEdits(std::string_view text, const EntryRange& range, bool fuzzy) {
  const std::vector<TextLine> lines = LinesOf(text, range.begin, range.end);
  auto trimmed = [&](const TextLine& line) {
    return TrimSpaces(text.substr(line.start, line.content_end - line.start));
  };

  std::vector<TextEdit> edits;
  bool has_fuzzy = false;
  for (const TextLine& line : lines) {
    const std::string_view t = trimmed(line);
    if (!IsFlagLine(t)) continue;
    std::vector<std::string> flags = FlagsOfLine(t);
    // "#, fuzzy, c-format" becomes "#, c-format"; a line that held nothing but fuzzy goes together
    // with its line end.
    const auto kept_end = std::remove(flags.begin(), flags.end(), std::string("fuzzy"));
    if (kept_end == flags.end()) continue;
    has_fuzzy = true;
    flags.erase(kept_end, flags.end());
    if (flags.empty())
      edits.push_back({line.start, line.next, std::string()});
    else
      edits.push_back({line.start, line.content_end, FlagLine(flags)});
  }
  if (has_fuzzy == fuzzy) return {};
  if (!fuzzy) return edits;

  // gettext takes an entry's flags from its last "#," line alone.
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const std::string_view t = trimmed(*line);
    if (!IsFlagLine(t)) continue;
    std::vector<std::string> flags = FlagsOfLine(t);
    flags.insert(flags.begin(), "fuzzy");
    return {{line->start, line->content_end, FlagLine(flags)}};
  }
  // Without a flag line, a new one goes before the first "#|" line, or else before msgctxt or
  // msgid, whichever comes first.
  const TextLine* before = nullptr;
  for (const TextLine& line : lines)
    if (StartsWithKeyword(trimmed(line), "#|")) {
      before = &line;
      break;
    }
  if (!before)
    for (const TextLine& line : lines) {
      const std::string_view t = trimmed(line);
      if (StartsWithKeyword(t, "msgctxt") || StartsWithKeyword(t, "msgid")) {
        before = &line;
        break;
      }
    }
  if (!before) return {};
  // Borrowing the line end of the line below keeps a CR LF file consistent; LF serves when that
  // line has none.
  std::string_view eol = LineEndOf(text, *before);
  if (eol.empty()) eol = "\n";
  return {{before->start, before->start, "#, fuzzy" + std::string(eol)}};
}
