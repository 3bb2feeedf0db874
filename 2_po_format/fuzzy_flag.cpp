#include "2_po_format/fuzzy_flag.h"

#include <algorithm>

namespace {

std::string FlagLine(const std::vector<std::string>& flags) {
  std::string line = "#,";
  for (std::size_t i = 0; i < flags.size(); ++i) {
    line += i == 0 ? " " : ", ";
    line += flags[i];
  }
  return line;
}

// The flags of a "#," line for writing it again: a flag that takes an
// argument ("range: 0..10") stays one flag with it, as gettext reads it.
std::vector<std::string> FlagsToWrite(std::string_view line) {
  std::vector<std::string> flags = FlagsOfLine(line);
  for (std::size_t i = 0; i + 1 < flags.size(); ++i)
    if (flags[i].size() > 1 && flags[i].back() == ':') {
      flags[i] += ' ' + flags[i + 1];
      flags.erase(flags.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
  return flags;
}

}  // namespace

std::vector<TextEdit> FuzzyFlagEdits(std::string_view text, const PoRecord& record, bool fuzzy) {
  // The entry's flag lines, from their "#" to the end of their content.
  struct FlagAt {
    PoLine line;
    std::size_t mark;
  };
  std::vector<FlagAt> flag_lines;
  const PoLine* before = nullptr;  // its first "#|" line
  PoLine previous;
  bool has_previous = false;
  ForEachLine(text, record.comments.begin, record.comments.end, [&](const PoLine& line) {
    const PoLineClass cls = ClassifyLine(line.Content(text));
    if (cls.obsolete) return;
    if (cls.kind == PoLineKind::kFlags) flag_lines.push_back({line, line.begin + cls.at});
    if (cls.kind == PoLineKind::kPrevious && !has_previous) {
      previous = line;
      has_previous = true;
    }
  });
  if (has_previous) before = &previous;

  // gettext takes an entry's flags from its last "#," line alone; clearing
  // takes fuzzy out of every line, so that an earlier one cannot bring it back.
  std::vector<TextEdit> edits;
  bool has_fuzzy = false;
  for (std::size_t i = 0; i < flag_lines.size(); ++i) {
    const FlagAt& f = flag_lines[i];
    const std::string_view mark = text.substr(f.mark, f.line.content_end - f.mark);
    std::vector<std::string> flags = FlagsToWrite(mark);
    const auto kept_end = std::remove(flags.begin(), flags.end(), std::string("fuzzy"));
    if (kept_end == flags.end()) continue;
    if (i + 1 == flag_lines.size()) has_fuzzy = true;
    flags.erase(kept_end, flags.end());
    if (flags.empty())
      edits.push_back({f.line.begin, f.line.next, std::string()});
    else
      edits.push_back({f.mark, f.line.content_end, FlagLine(flags)});
  }
  if (has_fuzzy == fuzzy) return {};
  if (!fuzzy) return edits;

  if (!flag_lines.empty()) {
    const FlagAt& last = flag_lines.back();
    std::vector<std::string> flags =
        FlagsToWrite(text.substr(last.mark, last.line.content_end - last.mark));
    flags.insert(flags.begin(), "fuzzy");
    return {{last.mark, last.line.content_end, FlagLine(flags)}};
  }
  PoLine keywords;
  if (before == nullptr) {
    if (record.keywords >= text.size() || !record.has_msgid) return {};
    keywords = LineAt(text, record.keywords);
    before = &keywords;
  }
  std::string_view eol = text.substr(before->content_end, before->next - before->content_end);
  if (eol.empty()) eol = "\n";
  return {{before->begin, before->begin, "#, fuzzy" + std::string(eol)}};
}
