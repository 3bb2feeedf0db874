/*
 * Rewrites named fields inside a run of quoted strings and leaves the other bytes as they stand.
 * Parse turns the value into decoded characters that remember their byte ranges, and Lines groups
 * them into field lines. RewriteHeaderFields matches those lines against the edits, collecting
 * byte-range replacements and, alongside, the decoded text it expects. The changed value is
 * decoded again and returned only if it equals that expectation; otherwise the value as given goes
 * back with a reason. HeaderField works on decoded text, so a raw value has to go through
 * DecodeHeaderValue first.
 */
#include "2_po_format/header_fields.h"

#include <algorithm>

#include "1_platform/ascii_text.h"
#include "2_po_format/replacement.h"

namespace {

struct Piece {
  std::size_t open = 0;   // its opening quote
  std::size_t close = 0;  // its closing quote
};

// One character of the decoded text and the bytes of the value it comes
// from: a byte, or a backslash escape of two.
struct Unit {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t piece = 0;
  char decoded = 0;
};

// A line of the decoded text: units [first, last], the last being its "\n"
// when it has one.
struct FieldLine {
  std::size_t first = 0;
  std::size_t last = 0;
  bool has_line_feed = false;
  std::string text;  // decoded, without its "\n"
};

// A non-empty refused makes the rest unusable: the units of a piece are stored before the piece
// itself, so after a refusal inside a piece they can name an index that pieces lacks.
struct ParsedValue {
  std::string refused;
  std::vector<Piece> pieces;
  std::vector<Unit> units;
};

// The character a simple escape stands for; 0 for an escape the rewriting
// does not take apart (octal and hexadecimal ones), which gettext decodes
// into bytes of their own.
char Escaped(char e) {
  switch (e) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'v':
      return '\v';
    case '\\':
    case '"':
    case '\'':
    case '?':
      return e;
    default:
      return 0;
  }
}

// Takes `value` apart as gettext reads a string list: quoted pieces, with
// white space and line ends between them and nothing else.
ParsedValue Parse(std::string_view value) {
  ParsedValue parsed;
  std::size_t i = 0;
  while (i < value.size()) {
    const char c = value[i];
    if (AsciiText::IsGettextSpace(c) || c == '\n') {
      ++i;
      continue;
    }
    if (c != '"') {
      parsed.refused = c == '#' ? "a comment line between its quoted pieces"
                                : "text between its quoted pieces that is not quoted";
      return parsed;
    }
    Piece piece{i, 0};
    const std::size_t index = parsed.pieces.size();
    for (++i;; ++i) {
      if (i >= value.size() || value[i] == '\n' || value[i] == '\r') {
        parsed.refused = "a quoted piece without its closing quote";
        return parsed;
      }
      if (value[i] == '"') break;
      if (value[i] != '\\') {
        parsed.units.push_back({i, i + 1, index, value[i]});
        continue;
      }
      const char decoded = i + 1 < value.size() ? Escaped(value[i + 1]) : 0;
      if (decoded == 0) {
        parsed.refused = "an escape the editor does not rewrite";
        return parsed;
      }
      parsed.units.push_back({i, i + 2, index, decoded});
      // Steps over the escaped byte as well, so the quote in \" does not close the piece.
      ++i;
    }
    piece.close = i++;
    parsed.pieces.push_back(piece);
  }
  if (parsed.pieces.empty()) parsed.refused = "no quoted piece";
  return parsed;
}

std::vector<FieldLine> Lines(const std::vector<Unit>& units) {
  std::vector<FieldLine> lines;
  for (std::size_t u = 0; u < units.size(); ++u) {
    // A line is opened only when a unit arrives for it, so a final "\n" leaves no empty line
    // behind: A\n gives one line, A\nB gives two, and no units give none.
    if (lines.empty() || lines.back().has_line_feed) lines.push_back({u, u, false, {}});
    FieldLine& line = lines.back();
    line.last = u;
    if (units[u].decoded == '\n')
      line.has_line_feed = true;
    else
      line.text += units[u].decoded;
  }
  return lines;
}

// The field's name of a decoded line: the text before its first ':'.
std::string_view NameOf(std::string_view line) {
  // A line that starts with ':' gives an empty name just as one without a colon does, and the
  // caller passes over both.
  const std::size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
}

// `text` as the inside of a quoted piece, or why it cannot be.
bool Escape(std::string_view text, DoubleByte charset, std::string& out, std::string& why) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' && charset != DoubleByte::kNone) {
      why = "a backslash byte, which the header of this charset cannot hold";
      return false;
    }
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      why = "a line break or control character";
      return false;
    } else {
      out += c;
    }
  }
  return true;
}

std::string FieldText(const HeaderFieldEdit& edit) { return edit.name + ": " + edit.value; }

}  // namespace

RewrittenHeader RewriteHeaderFields(std::string_view value, std::string_view line_end,
                                    const std::vector<HeaderFieldEdit>& edits, DoubleByte charset) {
  RewrittenHeader result;
  result.value = std::string(value);
  const ParsedValue parsed = Parse(value);
  if (!parsed.refused.empty()) {
    result.refused = parsed.refused;
    return result;
  }
  const std::vector<FieldLine> lines = Lines(parsed.units);
  const std::string between = "\"" + std::string(line_end) + "\"";

  // The escaped text of each edit, or the reason it is skipped.
  std::vector<std::optional<std::string>> escaped(edits.size());
  for (std::size_t e = 0; e < edits.size(); ++e) {
    std::string text, why;
    if (Escape(FieldText(edits[e]), charset, text, why))
      escaped[e] = std::move(text);
    else
      result.skipped.push_back(edits[e].name + ": " + why);
  }

  // A field counts as present even when its edit is skipped or leaves it alone, which keeps it
  // from being added a second time below.
  std::vector<bool> present(edits.size(), false);
  std::vector<std::optional<std::size_t>> edit_of_line(lines.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::string_view name = NameOf(lines[l].text);
    if (name.empty()) continue;
    for (std::size_t e = 0; e < edits.size(); ++e) {
      if (edits[e].name != name) continue;
      present[e] = true;
      // A line that already decodes to the wanted text keeps its bytes, however it is split or
      // escaped, and is not reported as written.
      if (escaped[e] && !edits[e].only_when_missing && lines[l].text != FieldText(edits[e]))
        edit_of_line[l] = e;
      break;
    }
  }
  std::vector<std::size_t> added;
  for (std::size_t e = 0; e < edits.size(); ++e)
    if (!present[e] && escaped[e]) added.push_back(e);
  // A line added after a last line without its "\n" would run on from it.
  const bool end_last_line = !added.empty() && !lines.empty() && !lines.back().has_line_feed;

  // The ranges stay apart: each line covers its own units, a missing "\n" goes in behind the last
  // unit, and new lines go in behind the last closing quote.
  std::vector<Replacement> replacements;
  std::string expected;
  std::vector<bool> written(edits.size(), false);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const FieldLine& line = lines[l];
    const bool line_feed = line.has_line_feed || (end_last_line && l + 1 == lines.size());
    if (!edit_of_line[l]) {
      expected += line.text;
      if (line_feed) expected += '\n';
      if (line_feed && !line.has_line_feed)
        replacements.push_back({parsed.units[line.last].end, parsed.units[line.last].end, "\\n"});
      continue;
    }
    const std::size_t e = *edit_of_line[l];
    written[e] = true;
    expected += FieldText(edits[e]);
    if (line_feed) expected += '\n';
    const Unit& first = parsed.units[line.first];
    const Unit& last = parsed.units[line.last];
    Replacement r{first.begin, last.end, {}};
    // For a split line the range swallows the quotes between its pieces. Take "A: 1\nB:" followed
    // by " 2\nC: 3\n" with B set to 5: B does not start its piece and the line does not end the
    // second one, so a break goes in on both sides, giving "A: 1\n", "B: 5\n" and "C: 3\n". A line
    // that begins or ends right at a quote reuses that quote instead.
    const bool split = first.piece != last.piece;
    if (split && first.begin != parsed.pieces[first.piece].open + 1) r.bytes += between;
    r.bytes += *escaped[e];
    if (line_feed) r.bytes += "\\n";
    if (split && last.end != parsed.pieces[last.piece].close) r.bytes += between;
    replacements.push_back(std::move(r));
  }

  if (!added.empty()) {
    // New lines follow the last piece, indented as its line is.
    const std::size_t open = parsed.pieces.back().open;
    // Without a line feed before it, the piece is on the first line of the value and there is no
    // indentation to copy; the same goes when anything but white space precedes it on its line.
    const std::size_t line_start = value.rfind('\n', open);
    std::string indent;
    if (line_start != std::string_view::npos) {
      const std::string_view before = value.substr(line_start + 1, open - line_start - 1);
      if (std::all_of(before.begin(), before.end(), AsciiText::IsGettextSpace))
        indent = std::string(before);
      if (!indent.empty() && indent.back() == '\r') indent.clear();
    }
    Replacement r{parsed.pieces.back().close + 1, parsed.pieces.back().close + 1, {}};
    for (const std::size_t e : added) {
      // The line end comes first because the insertion point is right behind a closing quote:
      // adding X: 1 to "" gives "" and then "X: 1\n" on the next line.
      r.bytes += std::string(line_end) + indent + "\"" + *escaped[e] + "\\n\"";
      expected += FieldText(edits[e]) + "\n";
      written[e] = true;
    }
    replacements.push_back(std::move(r));
  }
  if (replacements.empty()) return result;

  std::stable_sort(replacements.begin(), replacements.end(),
                   [](const Replacement& a, const Replacement& b) { return a.begin < b.begin; });
  std::string rewritten = ApplyReplacements(value, replacements);
  // A result that no longer parses decodes to nothing, which also differs from expected, so it is
  // refused as well and result.value is still the input.
  if (DecodeHeaderValue(rewritten) != expected) {
    result.refused = "a shape the editor cannot rewrite";
    return result;
  }
  result.value = std::move(rewritten);
  for (std::size_t e = 0; e < edits.size(); ++e)
    if (written[e]) result.written.push_back(edits[e].name);
  return result;
}

std::optional<std::string> HeaderField(std::string_view header, std::string_view name) {
  for (std::size_t at = 0; at < header.size();) {
    std::size_t end = header.find('\n', at);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view line = header.substr(at, end - at);
    // The size test makes line[name.size()] valid, and the ':' there demands the whole name:
    // Language does not match "Language-Team: x".
    if (line.size() > name.size() && line.substr(0, name.size()) == name &&
        line[name.size()] == ':') {
      std::string_view rest = line.substr(name.size() + 1);
      while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
      // A field with nothing after its ':' gives an empty string, distinct from the nullopt of a
      // missing field.
      return std::string(rest);
    }
    at = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> DecodeHeaderValue(std::string_view value) {
  const ParsedValue parsed = Parse(value);
  if (!parsed.refused.empty()) return std::nullopt;
  std::string decoded;
  decoded.reserve(parsed.units.size());
  for (const Unit& unit : parsed.units) decoded += unit.decoded;
  return decoded;
}
