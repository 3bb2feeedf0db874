#include "catalog/po_scanner.h"

#include <optional>
#include <vector>

#include "catalog/header_charset.h"
#include "catalog/plural_rule.h"
#include "check/msg_mod.h"
#include "platform/ascii_text.h"
#include "platform/byte_scan.h"

namespace {

using AsciiText::StartsWithKeyword;
using AsciiText::TrimSpaces;

// One line of the text: its content runs from `start` to `content_end`, which
// leaves out the LF and a CR right before it; `next` is where the next line
// starts.
struct Line {
  std::size_t start = 0;
  std::size_t content_end = 0;
  std::size_t next = 0;
};

// The line that ends at or after `from`, taken from `from`.
Line LineFrom(std::string_view text, std::size_t from) {
  Line line;
  line.start = from;
  std::size_t end = ByteScan::Find<'\n'>(text, from);
  line.next = end < text.size() ? end + 1 : end;
  if (end > from && text[end - 1] == '\r') --end;
  line.content_end = end;
  return line;
}

class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}

  // Makes the next line of the text the current one; false, changing
  // nothing, when the text has no line left.
  bool MoveToNextLine() {
    if (pos_ >= text_.size()) return false;
    line_ = LineFrom(text_, pos_);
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
  // Where `part`, a piece of the current line, starts in the text.
  std::size_t OffsetOf(std::string_view part) const {
    return static_cast<std::size_t>(part.data() - text_.data());
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  Line line_;
  std::string_view trimmed_;
};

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

std::string_view SkipGettextSpace(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && AsciiText::IsGettextSpace(line[i])) ++i;
  return line.substr(i);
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
  bool has_lines = false;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool has_references = false;
  bool has_message_line = false;  // a msgid or msgstr line has been read
  bool shared = false;            // a reference line came after such a line
  int msgid_lines = 0;
  int msgstr_lines = 0;
  bool plural = false;
  bool cut_short = false;     // the reading ended inside this entry
  bool hidden_lines = false;  // gettext reads lines into the value that the reader cannot
  std::size_t keyword_end = 0;
  std::size_t value_end = 0;
  bool crlf = false;
  bool canonical = false;                       // the msgstr pieces read back as written
  DoubleByte canonical_in = DoubleByte::kNone;  // the charset that was judged by
};

class Scanner {
 public:
  Scanner(std::string_view text, Catalog& catalog, const std::string& path)
      : text_(text), cur_(text), catalog_(catalog), path_(path) {}

  PoLayout Scan() {
    ReadHeader();
    header_ = HeaderMsgstr(catalog_.HeaderLines);
    charset_ = DoubleByteOf(CharsetField(header_));
    try {
      ReadEntries();
    } catch (const PieceTooShort&) {
      // Reading ends here, and so do the entries the tables know of.
      if (Slot() < facts_.size()) facts_[Slot()].cut_short = true;
    }
    return Layout();
  }

 private:
  std::size_t Slot() const { return static_cast<std::size_t>(entry_ - 1); }

  // The facts of the current slot, the tables grown to hold it.
  EntryFacts& OpenSlot() {
    const std::size_t size = Slot() + 1;
    if (facts_.size() < size) {
      facts_.resize(size);
      for (CatalogTable* table :
           {&catalog_.MsgMods, &catalog_.MsgIds, &catalog_.MsgStrs, &catalog_.MsgComments})
        table->resize(size);
    }
    return facts_[Slot()];
  }

  // Moves to the next line; false at the end of the text.
  bool Next() {
    if (!cur_.MoveToNextLine()) return false;
    if (watched_) WatchValueEnd();
    return true;
  }

  // Every line before the first reference line is a header line.
  void ReadHeader() {
    for (;;) {
      if (!cur_.MoveToNextLine()) throw NoReferenceLine(path_);
      if (IsReference(cur_.T())) return;
      catalog_.HeaderLines.emplace_back(cur_.Content());
    }
  }

  // Slot s is the entry number less one. Each step takes the current line and
  // the lines that continue it, and leaves the first line it did not take as
  // the current one; a step returns false when the text has ended.
  void ReadEntries() {
    for (bool more = true; more;) {
      const LineKind kind = Classify(cur_.T());
      if (kind == LineKind::kBlank) {
        more = SkipBlankLines();
        continue;
      }
      EntryFacts& f = OpenSlot();
      if (!f.has_lines) f.begin = cur_.line().start;
      f.has_lines = true;
      switch (kind) {
        case LineKind::kReference:
          more = ReadReferences(f);
          break;
        case LineKind::kMsgid:
        case LineKind::kMsgstr:
          more = ReadValue(kind == LineKind::kMsgstr, f);
          break;
        case LineKind::kComment:
          more = ReadComment();
          break;
        default:
          // Any other line (msgctxt, a line indented by a tab, a stray quoted
          // line) is passed over; the file keeps it on saving.
          more = Next();
          break;
      }
      f.end = more ? cur_.line().start : text_.size();
    }
  }

  // Appends to `slot` each following line whose trimmed text `continues`
  // holds for, as `piece` makes of it.
  template <typename Continues, typename Piece>
  bool TakeContinuation(std::string& slot, Continues continues, Piece piece) {
    for (;;) {
      if (!Next()) return false;
      if (!continues(cur_.T())) return true;
      Append(slot, piece());
    }
  }

  bool ReadReferences(EntryFacts& f) {
    f.has_references = true;
    f.shared |= f.has_message_line;
    std::string& mods = catalog_.MsgMods[Slot()];
    mods.assign(cur_.Content());
    return TakeContinuation(mods, IsReference, [&] { return cur_.Content(); });
  }

  bool ReadComment() {
    std::string& comment = catalog_.MsgComments[Slot()];
    comment.assign(cur_.T());
    return TakeContinuation(comment, IsQuoted, [&] { return cur_.Content(); });
  }

  bool ReadValue(bool is_msgstr, EntryFacts& f) {
    const std::string_view t = cur_.T();
    const std::size_t keyword = is_msgstr ? 6 : 5;
    const std::string_view rest = TrimSpaces(t.substr(keyword));
    f.has_message_line = true;
    if (is_msgstr) {
      ++f.msgstr_lines;
      f.plural |= !rest.empty() && rest[0] == '[';
      f.keyword_end = cur_.OffsetOf(t) + keyword;
      f.crlf = LineEndsInCrLf(cur_.line());
    } else if (StartsWithKeyword(t, "msgid_plural")) {
      f.plural = true;
    } else {
      ++f.msgid_lines;
    }
    std::string& slot = is_msgstr ? catalog_.MsgStrs[Slot()] : catalog_.MsgIds[Slot()];
    slot.assign(Unquoted(rest));
    std::size_t value_end = cur_.OffsetOf(rest) + rest.size();
    bool canonical = is_msgstr && MsgMod::IsCanonicalQuoted(rest, charset_);
    const bool more = TakeContinuation(slot, IsQuoted, [&] {
      value_end = cur_.OffsetOf(cur_.T()) + cur_.T().size();
      canonical = canonical && MsgMod::IsCanonicalQuoted(cur_.T(), charset_);
      return Unquoted(cur_.Content());
    });
    if (is_msgstr) {
      f.canonical = canonical;
      f.canonical_in = charset_;
      // A header entry read as an entry of its own names the charset of the
      // values after it.
      if (f.msgid_lines > 0 && catalog_.MsgIds[Slot()].empty() && !header_entry_seen_) {
        header_entry_seen_ = true;
        if (charset_ == DoubleByte::kNone) charset_ = DoubleByteOf(CharsetField(slot));
      }
      f.value_end = value_end;
    }
    // A msgid that gettext reads on past a line hidden from the tables would
    // show the translator another text than the one translated.
    watched_ = Slot();
    if (more) WatchValueEnd();
    return more;
  }

  // A run of blank lines; the first non-blank line after it opens the next
  // entry.
  bool SkipBlankLines() {
    if (!Next()) return false;
    if (!cur_.T().empty()) ++entry_;
    return true;
  }

  // Whether the line that ends `line` is CR LF; for the last line of the text,
  // when it has no line end, the line before it decides.
  bool LineEndsInCrLf(const Line& line) const {
    if (line.next > line.content_end) return line.next - line.content_end == 2;
    return line.start >= 2 && text_[line.start - 2] == '\r';
  }

  // Called for each line after a msgid or msgstr value until gettext would see the
  // value end: at a line that begins, after its white space, with "#" or a
  // keyword. A quoted line or anything else before that is part of the value
  // to gettext, but not to the tables.
  void WatchValueEnd() {
    const std::string_view rest = SkipGettextSpace(cur_.Content());
    if (rest.empty()) return;
    if (rest[0] != '#' && !StartsWithKeyword(rest, "msg")) facts_[*watched_].hidden_lines = true;
    watched_.reset();
  }

  PoLayout Layout() const {
    PoLayout layout;
    layout.header = HeaderEntry();
    layout.charset = CharsetField(layout.header);
    const DoubleByte charset = DoubleByteOf(layout.charset);
    layout.spans.resize(facts_.size());
    for (std::size_t s = 0; s < facts_.size(); ++s) {
      const EntryFacts& f = facts_[s];
      // Listed entries run up to the first slot without reference lines.
      if (TrimSpaces(catalog_.MsgMods[s]).empty()) break;
      SlotSpan& span = layout.spans[s];
      span.entry_begin = f.begin;
      span.entry_end = f.end;
      span.whole = !f.cut_short && !f.shared && !f.hidden_lines;
      span.plural = f.plural;
      if (f.cut_short || f.shared || f.hidden_lines || f.msgid_lines > 1 || f.msgstr_lines != 1 ||
          f.plural)
        continue;
      span.keyword_end = f.keyword_end;
      span.value_end = f.value_end;
      span.crlf = f.crlf;
      // A value read before the charset was known is judged again by it.
      bool canonical = f.canonical;
      if (f.canonical_in != charset) {
        canonical = true;
        ForEachValuePiece(text_, span, [&](std::string_view piece) {
          canonical = canonical && MsgMod::IsCanonicalQuoted(piece, charset);
        });
      }
      span.writable = canonical;
      if (!canonical) span.keyword_end = span.value_end = 0;
    }
    return layout;
  }

  // The header entry's msgstr, decoded: from the header lines, or else from
  // the first listed entry whose msgid line held the empty string, which is
  // the header entry with a reference line of its own.
  std::string HeaderEntry() const {
    if (!header_.empty()) return header_;
    for (std::size_t s = 0; s < facts_.size(); ++s) {
      const EntryFacts& f = facts_[s];
      if (TrimSpaces(catalog_.MsgMods[s]).empty()) break;
      if (f.msgid_lines == 0 || !catalog_.MsgIds[s].empty()) continue;
      std::vector<std::string> lines;
      for (std::size_t at = f.begin; at < f.end;) {
        const Line line = LineFrom(text_, at);
        lines.emplace_back(text_.substr(line.start, line.content_end - line.start));
        at = line.next;
      }
      return HeaderMsgstr(lines);
    }
    return std::string();
  }

  std::string_view text_;
  LineCursor cur_;
  Catalog& catalog_;
  const std::string& path_;
  std::vector<EntryFacts> facts_;
  std::size_t entry_ = 1;
  std::optional<std::size_t> watched_;      // the slot whose value may go on
  std::string header_;                      // HeaderMsgstr of the header lines
  DoubleByte charset_ = DoubleByte::kNone;  // as far as it is known yet
  bool header_entry_seen_ = false;
};

}  // namespace

void ClearTables(Catalog& catalog) {
  for (CatalogTable* table : {&catalog.MsgComments, &catalog.MsgIds, &catalog.MsgStrs,
                              &catalog.HeaderLines, &catalog.MsgMods})
    table->clear();
}

PoLayout ScanPo(std::string_view text, Catalog& catalog, const std::string& path) {
  return Scanner(text, catalog, path).Scan();
}

bool ValueReadsAs(std::string_view text, const SlotSpan& span, std::string_view msgstr) {
  // The reader joins the pieces with CR LF.
  std::size_t at = 0;
  bool same = true;
  bool first = true;
  ForEachValuePiece(text, span, [&](std::string_view piece) {
    if (!same) return;
    if (!first) {
      same = msgstr.size() - at >= 2 && msgstr[at] == '\r' && msgstr[at + 1] == '\n';
      at += 2;
    }
    first = false;
    const std::string_view inner = piece.substr(1, piece.size() - 2);
    same = same && msgstr.size() - at >= inner.size() &&
           std::char_traits<char>::compare(msgstr.data() + at, inner.data(), inner.size()) == 0;
    at += inner.size();
  });
  return same && at == msgstr.size();
}
