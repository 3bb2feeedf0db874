#include "catalog/po_scanner.h"

#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "check/msg_mod.h"
#include "platform/ascii_text.h"
#include "platform/file_error.h"

namespace {

using AsciiText::TrimSpaces;

// One line of the text: its content runs from `start` to `content_end`, which
// leaves out the LF and a CR right before it; `next` is where the next line
// starts.
struct Line {
  std::size_t start = 0;
  std::size_t content_end = 0;
  std::size_t next = 0;
};

// The position of the first LF at or after `from`, or text.size(). Lines are
// short, so this stays inline rather than paying for a library call per line.
inline std::size_t FindLineFeed(std::string_view text, std::size_t from) {
  const char* const data = text.data();
  const std::size_t n = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lf));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (i < n && data[i] != '\n') ++i;
  return i;
}

class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}

  // Moves to the next line; false when the text has none left.
  bool Advance() {
    if (pos_ >= text_.size()) return false;
    line_.start = pos_;
    std::size_t end = FindLineFeed(text_, pos_);
    line_.next = end < text_.size() ? end + 1 : end;
    if (end > pos_ && text_[end - 1] == '\r') --end;
    line_.content_end = end;
    pos_ = line_.next;
    trimmed_ = TrimSpaces(Content());
    return true;
  }

  const Line& line() const { return line_; }
  std::string_view Content() const {
    return text_.substr(line_.start, line_.content_end - line_.start);
  }
  // The current line trimmed of spaces.
  std::string_view T() const { return trimmed_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  Line line_;
  std::string_view trimmed_;
};

using AsciiText::StartsWithKeyword;

bool IsReference(std::string_view t) { return t.size() >= 2 && t[0] == '#' && t[1] == ':'; }
bool IsQuoted(std::string_view t) { return !t.empty() && t[0] == '"'; }

enum class LineKind { kReference, kMsgid, kMsgstr, kComment, kBlank, kOther };

// The kind of a line from its trimmed text, testing in this order.
LineKind Classify(std::string_view t) {
  if (t.empty()) return LineKind::kBlank;
  if (t[0] == '#') return t.size() >= 2 && t[1] == ':' ? LineKind::kReference : LineKind::kComment;
  if (StartsWithKeyword(t, "msgid")) return LineKind::kMsgid;
  if (StartsWithKeyword(t, "msgstr")) return LineKind::kMsgstr;
  return LineKind::kOther;
}

// Thrown when a quoted piece is too short to unquote: reading stops there.
struct PieceTooShort {};

std::string_view Unquoted(std::string_view piece) {
  const std::string_view trimmed = TrimSpaces(piece);
  if (trimmed.size() < 2) throw PieceTooShort{};
  return trimmed.substr(1, trimmed.size() - 2);
}

void Append(std::string& slot, std::string_view piece) {
  slot += "\r\n";
  slot += piece;
}

// What the scan sees of one entry, beyond the tables.
struct EntryFacts {
  int reference_groups = 0;
  int msgid_lines = 0;
  int msgstr_lines = 0;
  bool plural = false;
  bool interrupted = false;
  bool canonical = false;       // the msgstr pieces read back as written
  bool value_complete = false;  // the msgstr line and its continuation were read
  std::size_t keyword_end = 0;
  std::size_t value_line_end = 0;  // just past the value's last line end
};

// Where a plain entry's replacement stops. When blank lines lie between the
// value and the next line that begins with "#" (or the end of the text), they
// go too, up to the LF that opens that line, and saving writes one empty line
// there. A "#" line right after the value belongs to the same entry on
// reading, so it stays right after it; and anything else after the value is
// kept as it stands, so only the value's own lines are replaced.
std::size_t ReplaceEnd(std::string_view text, std::size_t value_line_end) {
  LineCursor after(text.substr(value_line_end));
  bool blank_between = false;
  while (after.Advance()) {
    if (after.Content().size() > 0 && after.Content()[0] == '#')
      return blank_between ? value_line_end + after.line().start - 1 : value_line_end;
    if (!after.T().empty()) return value_line_end;
    blank_between = true;
  }
  return text.size();
}

}  // namespace

void ClearTables(Catalog& catalog) {
  for (CatalogTable* table : {&catalog.MsgComments, &catalog.MsgIds, &catalog.MsgStrs,
                              &catalog.HeaderLines, &catalog.MsgMods})
    for (std::string& slot : *table) slot.clear();
}

PoLayout ScanPo(std::string_view text, Catalog& catalog) {
  LineCursor cur(text);

  // Header: every line before the first reference line.
  std::size_t header_lines = 0;
  for (;;) {
    if (!cur.Advance()) throw NoReferenceLine();
    if (IsReference(cur.T())) break;
    catalog.HeaderLines.at(header_lines).assign(cur.Content());
    ++header_lines;
  }

  // Entries: slot s is the entry number less one.
  std::vector<EntryFacts> facts(kCatalogSlots);
  int entry = 1;
  auto at_end = [&] { return !cur.Advance(); };
  try {
    for (;;) {
      const std::string_view t = cur.T();
      const std::size_t s = static_cast<std::size_t>(entry - 1);
      const LineKind kind = Classify(t);
      // The first store into a slot past the last one ends the reading.
      if (kind != LineKind::kBlank && kind != LineKind::kOther &&
          s >= static_cast<std::size_t>(kCatalogSlots))
        break;

      if (kind == LineKind::kReference) {
        ++facts[s].reference_groups;
        std::string& mods = catalog.MsgMods.at(s);
        mods.assign(cur.Content());
        if (at_end()) break;
        bool ended = false;
        while (IsReference(cur.T())) {
          Append(mods, cur.Content());
          if ((ended = at_end())) break;
        }
        if (ended) break;
      } else if (kind == LineKind::kMsgid || kind == LineKind::kMsgstr) {
        const bool is_msgstr = kind == LineKind::kMsgstr;
        const std::size_t keyword = is_msgstr ? 6 : 5;
        EntryFacts& f = facts[s];
        f.interrupted = true;  // until the value has been read to its end
        const std::string_view rest = t.substr(keyword);
        if (is_msgstr) {
          ++f.msgstr_lines;
          f.value_complete = false;
          f.plural |= !TrimSpaces(rest).empty() && TrimSpaces(rest)[0] == '[';
          f.keyword_end = static_cast<std::size_t>(t.data() - text.data()) + keyword;
          f.canonical = MsgMod::IsCanonicalQuoted(TrimSpaces(rest));
        } else if (StartsWithKeyword(t, "msgid_plural")) {
          f.plural = true;
        } else {
          ++f.msgid_lines;
        }
        std::string& slot = is_msgstr ? catalog.MsgStrs.at(s) : catalog.MsgIds.at(s);
        slot.assign(Unquoted(rest));
        std::size_t value_line_end = cur.line().next;
        bool ended = at_end();
        while (!ended && IsQuoted(cur.T())) {
          Append(slot, Unquoted(cur.Content()));
          if (is_msgstr) f.canonical = f.canonical && MsgMod::IsCanonicalQuoted(cur.T());
          value_line_end = cur.line().next;
          ended = at_end();
        }
        f.interrupted = false;
        if (is_msgstr) {
          f.value_complete = true;
          f.value_line_end = value_line_end;
        }
        if (ended) break;
      } else if (kind == LineKind::kComment) {
        std::string& comment = catalog.MsgComments.at(s);
        comment.assign(t);
        bool ended = at_end();
        while (!ended && IsQuoted(cur.T())) {
          Append(comment, cur.Content());
          ended = at_end();
        }
        if (ended) break;
      } else if (kind == LineKind::kBlank) {
        if (at_end()) break;
        if (!cur.T().empty()) ++entry;
      } else {
        // Any other line (msgctxt, a line indented by a tab, a stray quoted
        // line) is passed over; the file keeps it on saving.
        if (at_end()) break;
      }
    }
  } catch (const PieceTooShort&) {
    // Reading ends here, and so do the entries the tables know of.
  }

  PoLayout layout;
  layout.spans.resize(kCatalogSlots);
  for (std::size_t s = 0; s < facts.size(); ++s) {
    const EntryFacts& f = facts[s];
    // Listed entries run up to the first slot without reference lines.
    if (f.reference_groups == 0) break;
    SlotSpan& span = layout.spans[s];
    span.writable = !f.interrupted && f.reference_groups == 1 && f.msgid_lines <= 1 &&
                    f.msgstr_lines == 1 && !f.plural && f.canonical && f.value_complete;
    if (!span.writable) continue;
    span.keyword_end = f.keyword_end;
    span.replace_end = ReplaceEnd(text, f.value_line_end);
  }
  return layout;
}

const PoLayout& LayoutOf(const Catalog& catalog, PoLayout& scratch) {
  if (!catalog.Layout.spans.empty() && catalog.Layout.source == catalog.PoText)
    return catalog.Layout;
  auto tables = std::make_unique<Catalog>();
  try {
    scratch = ScanPo(catalog.PoText, *tables);
  } catch (const std::exception& e) {
    throw FileError(catalog.PoPath, std::string("cannot read the catalog text: ") + e.what());
  }
  return scratch;
}
