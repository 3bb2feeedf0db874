#include "3_catalog/po_scanner.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "1_platform/ascii_text.h"
#include "1_platform/worker_pool.h"
#include "2_po_format/header_fields.h"
#include "2_po_format/msg_mod.h"
#include "3_catalog/charset_syntax.h"
#include "3_catalog/header_charset.h"

namespace {

using AsciiText::IsGettextSpace;

// Where an entry stands in gettext's grammar after the lines read so far.
enum class Stage : std::uint8_t { kComments, kContext, kMsgid, kPlural, kValue };

// The content of a line less the white space after its last token.
std::size_t ContentEnd(std::string_view text, const PoLine& line) {
  std::size_t end = line.content_end;
  while (end > line.begin && IsGettextSpace(text[end - 1])) --end;
  return end;
}

// The four entry tables a reading appends to: the catalog's, or those of one
// part of a text read in parts.
struct EntryTables {
  CatalogTable* mods;
  CatalogTable* ids;
  CatalogTable* strs;
  CatalogTable* comments;

  static EntryTables Of(Catalog& catalog) {
    return {&catalog.MsgMods, &catalog.MsgIds, &catalog.MsgStrs, &catalog.MsgComments};
  }
};

// Where one part of a text read in parts begins and ends. A part after the
// first is read as if the first had found the header, in a charset that keeps
// backslashes apart; the joining checks both.
struct Part {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The entry tables of one part after the first.
struct PartTables {
  CatalogTable mods, ids, strs, comments;
  EntryTables Entry() { return {&mods, &ids, &strs, &comments}; }
};

class Scanner {
  // What an entry's comment lines say, kept apart until it ends.
  struct Notes {
    TextSpan comments;    // PoRecord::comments
    TextSpan references;  // PoRecord::references
    TextSpan flags;       // PoRecord::flags
    TextSpan last;        // its last comment line but references
    std::uint16_t flag_lines = 0;
    bool fuzzy = false;
  };

 public:
  Scanner(std::string_view text, Catalog& catalog)
      : text_(text), catalog_(catalog), tables_(EntryTables::Of(catalog)) {}

  // A reader of `part` of the text alone, into `tables` (and the catalog's
  // HeaderLines, for a part that finds the header).
  Scanner(std::string_view text, Catalog& catalog, EntryTables tables, const Part& part)
      : text_(text),
        catalog_(catalog),
        tables_(tables),
        part_begin_(part.begin),
        part_end_(part.end),
        header_found_(part.begin > 0) {}

  PoLayout Scan() {
    ReadLines();
    JudgeAgainByCharset();
    KeepAllForCharset();
    return std::move(layout_);
  }

  // Reads the lines of the part, and ends the entry still open.
  void ReadLines() {
    // Real catalogs hold an entry in every 150 to 250 bytes. The first
    // part's records are those that the others' join.
    const std::size_t guess =
        (part_begin_ == 0 ? text_.size() : part_end_ - part_begin_) / 160 + 16;
    layout_.records.reserve(guess);
    layout_.listed.reserve(guess);
    for (CatalogTable* table : {tables_.mods, tables_.ids, tables_.strs, tables_.comments})
      table->reserve(guess);
    for (std::size_t at = part_begin_; at < part_end_;) {
      PoLine line;
      PoLineClass cls;
      // Lines in a double-byte charset go the exact way: a trail byte there
      // may be 0x5C, which is no backslash.
      const bool plain = charset_ == DoubleByte::kNone && ReadPlainLine(text_, at, line, cls);
      if (!plain) {
        line = LineAt(text_, at);
        cls = ClassifyLine(line.Content(text_));
      }
      Take(line, cls, plain);
      at = line.next;
    }
    // Whether the next part may begin where this one ends: as the whole text
    // is read, the entry open here ends at the next part's first line.
    ends_cleanly_ = !pending_ && (!open_ || stage_ == Stage::kValue);
    if (pending_) Resolve(PoLineClass());
    if (open_) Finish();
  }

  PoLayout& layout() { return layout_; }
  DoubleByte charset() const { return charset_; }
  // Whether the header has been read, in this part or before it.
  bool HeaderFound() const { return header_found_ || layout_.header_record >= 0; }
  bool EndsCleanly() const { return ends_cleanly_; }
  // False when the part's first lines are comments that, read with the whole
  // text, would have stood inside the entry before the part: comments that a
  // msgstr, msgstr[i] or msgid_plural follows. Judged by the part's first
  // keyword, which may stand after other lines too; a part judged wrongly
  // only sends the text to be read as a whole.
  bool BeginsCleanly() const {
    if (layout_.records.empty()) return true;
    const PoRecord& first = layout_.records.front();
    if (first.comments.empty() || first.comments.begin != first.entry.begin ||
        first.keywords <= first.entry.begin)
      return true;
    return !Continues(ClassifyLine(LineAt(text_, first.keywords).Content(text_)));
  }
  void JudgeAgain() {
    JudgeAgainByCharset();
    KeepAllForCharset();
  }

 private:
  // One line and its class; `plain` when ReadPlainLine read it.
  void Take(const PoLine& line, const PoLineClass& cls, bool plain) {
    if (cls.kind == PoLineKind::kBlank) return;
    if (IsComment(cls.kind) && open_ && stage_ == Stage::kValue) {
      // Whether these comments begin the next entry or stand inside this
      // one, the next keyword tells.
      if (!pending_) {
        pending_ = true;
        pending_begin_ = line.begin;
        end_before_pending_ = last_line_end_;
        pending_notes_ = Notes();
      }
      TakeComment(pending_notes_, line, cls);
      last_line_end_ = line.next;
      return;
    }
    if (pending_) Resolve(cls);
    if (IsComment(cls.kind)) {
      Begin(line.begin);
      if (stage_ != Stage::kComments) Keep(KeptReason::kCommentInside);
      TakeComment(notes_, line, cls);
      value_ = nullptr;
      DropPendingString();
    } else if (cls.kind == PoLineKind::kQuoted) {
      Begin(line.begin);
      // gettext refuses a string whose "#~" is not its keyword's.
      if (keyword_seen_ && cls.obsolete != record_.obsolete) Keep(KeptReason::kMixedObsolete);
      TakePiece(line, line.begin + cls.at, string_pending_, plain);
      string_pending_ = false;
    } else if (IsKeyword(cls.kind)) {
      const bool starts_entry = cls.kind == PoLineKind::kMsgctxt || cls.kind == PoLineKind::kMsgid;
      if (open_ && stage_ == Stage::kValue && starts_entry) Finish();
      Begin(line.begin);
      TakeKeyword(line, cls, plain);
    } else {
      Begin(line.begin);
      Keep(KeptReason::kStrayLine);
      value_ = nullptr;
      DropPendingString();
    }
    last_line_end_ = line.next;
  }

  // Whether `next`, the first line after comments that follow a value,
  // continues the entry they stand in.
  static bool Continues(const PoLineClass& next) {
    return next.kind == PoLineKind::kMsgstr || next.kind == PoLineKind::kMsgstrForm ||
           next.kind == PoLineKind::kMsgidPlural;
  }

  // Settles the comment lines that followed a value, now that `next`, the
  // first line after them, is known: a msgstr, msgstr[i] or msgid_plural
  // continues the entry they stand in, which gettext refuses; anything else
  // makes them the first lines of the next entry.
  void Resolve(const PoLineClass& next) {
    pending_ = false;
    const bool continues = Continues(next);
    const std::size_t end = last_line_end_;
    if (continues) {
      // Rare: the lines are read again, into this entry.
      Keep(KeptReason::kCommentInside);
      ForEachLine(text_, pending_begin_, end, [&](const PoLine& line) {
        const PoLineClass cls = ClassifyLine(line.Content(text_));
        if (IsComment(cls.kind)) TakeComment(notes_, line, cls);
      });
    } else {
      last_line_end_ = end_before_pending_;
      Finish();
      Begin(pending_begin_);
      notes_ = pending_notes_;
    }
    value_ = nullptr;
    last_line_end_ = end;
  }

  // Opens a record at `begin` unless one is open.
  void Begin(std::size_t begin) {
    if (open_) return;
    open_ = true;
    // Copied from a blank one: zeroing it in place costs a string instruction
    // whose start-up is longer than the copy.
    static constexpr PoRecord kBlank{};
    record_ = kBlank;
    record_.entry.begin = static_cast<std::uint32_t>(begin);
    record_.first_form = static_cast<std::uint32_t>(layout_.forms.size());
    stage_ = Stage::kComments;
    value_ = nullptr;
    string_pending_ = false;
    keyword_seen_ = false;
    canonical_ = true;
    source_canonical_ = true;
    notes_ = Notes();
  }

  void Keep(KeptReason why) {
    if (record_.kept == KeptReason::kNone) record_.kept = why;
  }

  void TakeComment(Notes& notes, const PoLine& line, const PoLineClass& cls) {
    if (notes.comments.empty()) notes.comments.begin = static_cast<std::uint32_t>(line.begin);
    notes.comments.end = static_cast<std::uint32_t>(line.next);
    if (cls.kind == PoLineKind::kReference && !cls.obsolete) {
      if (notes.references.empty()) notes.references.begin = static_cast<std::uint32_t>(line.begin);
      notes.references.end = static_cast<std::uint32_t>(line.content_end);
      return;
    }
    notes.last = {static_cast<std::uint32_t>(line.begin + cls.at),
                  static_cast<std::uint32_t>(line.content_end)};
    if (cls.kind == PoLineKind::kFlags && !cls.obsolete) {
      notes.flags = notes.last;
      ++notes.flag_lines;
      notes.fuzzy = HasFuzzyFlag(notes.last.Of(text_));
    }
  }

  void TakeKeyword(const PoLine& line, const PoLineClass& cls, bool plain) {
    if (!keyword_seen_) {
      keyword_seen_ = true;
      record_.keywords = static_cast<std::uint32_t>(line.begin);
      record_.obsolete = cls.obsolete;
    } else if (record_.obsolete != cls.obsolete) {
      Keep(KeptReason::kMixedObsolete);
    }
    if (!cls.exact) Keep(KeptReason::kKeywordCase);
    TextSpan* value = nullptr;
    form_ = nullptr;
    msgstr_ = false;
    DropPendingString();
    switch (cls.kind) {
      case PoLineKind::kMsgctxt:
        if (stage_ != Stage::kComments || record_.has_msgctxt) {
          Keep(KeptReason::kContextOrder);
          break;
        }
        stage_ = Stage::kContext;
        record_.has_msgctxt = true;
        value = &record_.msgctxt;
        break;
      case PoLineKind::kMsgid:
        if (stage_ != Stage::kComments && stage_ != Stage::kContext) {
          Keep(KeptReason::kTwoMsgids);
          break;
        }
        stage_ = Stage::kMsgid;
        record_.has_msgid = true;
        value = &record_.msgid;
        break;
      case PoLineKind::kMsgidPlural:
        if (stage_ != Stage::kMsgid) {
          Keep(KeptReason::kPluralOrder);
          break;
        }
        stage_ = Stage::kPlural;
        record_.plural = true;
        value = &record_.msgid_plural;
        break;
      case PoLineKind::kMsgstr:
        if (stage_ == Stage::kMsgid) {
          value = &record_.msgstr;
          msgstr_ = true;
          record_.msgstr_keyword_end = static_cast<std::uint32_t>(line.begin + cls.rest);
          record_.crlf = EndsInCrLf(line);
        } else if (stage_ == Stage::kPlural || record_.form_count > 0) {
          Keep(KeptReason::kMixedForms);
        } else if (stage_ == Stage::kValue) {
          Keep(KeptReason::kTwoMsgstrs);
        } else {
          Keep(KeptReason::kNoMsgid);
        }
        stage_ = Stage::kValue;
        break;
      case PoLineKind::kMsgstrForm:
        if (stage_ == Stage::kPlural || (stage_ == Stage::kValue && record_.form_count > 0)) {
          value = TakeForm(line, cls);
        } else if (stage_ == Stage::kMsgid) {
          Keep(KeptReason::kNoPlural);
          record_.plural = true;
          value = TakeForm(line, cls);
        } else if (stage_ == Stage::kValue) {
          Keep(KeptReason::kMixedForms);
        } else {
          Keep(KeptReason::kNoMsgid);
        }
        stage_ = Stage::kValue;
        break;
      default:
        break;
    }
    value_ = value;
    if (plain) return TakePiece(line, line.begin + cls.rest + 1, true, true);
    // The first piece follows the keyword after white space.
    const std::size_t at = line.begin + cls.rest;
    std::size_t piece = at;
    while (piece < line.content_end && IsGettextSpace(text_[piece])) ++piece;
    if (piece == line.content_end || text_[piece] != '"') {
      if (value_) *value_ = {static_cast<std::uint32_t>(piece), static_cast<std::uint32_t>(piece)};
      // gettext reads the keyword's string from the next line ("msgid" over
      // "\"C\""), so a quoted line there is this value's first piece: read as
      // a stray line, the msgid was empty and the entry taken for the header.
      string_pending_ = value_ != nullptr && piece == line.content_end;
      if (!string_pending_) {
        Keep(KeptReason::kNoString);
        value_ = nullptr;
      }
      return;
    }
    TakePiece(line, piece, true, false);
  }

  // A msgstr[i] line: a form of its own, whose value follows.
  TextSpan* TakeForm(const PoLine& line, const PoLineClass& cls) {
    if (cls.form < 0 || cls.form > kMaxFormIndex) {
      Keep(KeptReason::kFormIndex);
      return nullptr;
    }
    if (cls.form != record_.form_count) Keep(KeptReason::kFormOrder);
    PoForm form;
    form.keyword_end = static_cast<std::uint32_t>(line.begin + cls.rest);
    form.index = static_cast<std::uint16_t>(cls.form);
    form.crlf = EndsInCrLf(line);
    layout_.forms.push_back(form);
    ++record_.form_count;
    form_ = &layout_.forms.back();
    return &form_->value;
  }

  // A quoted piece at `at` of `line`: the first of its keyword's value, or a
  // continuation of the value being read. `plain` when ReadPlainLine found
  // it one plain string, which needs no further look.
  void TakePiece(const PoLine& line, std::size_t at, bool first, bool plain) {
    if (value_ == nullptr) {
      if (!first) Keep(KeptReason::kStrayQuote);
      return;
    }
    if (plain) {
      if (first) value_->begin = static_cast<std::uint32_t>(at);
      value_->end = static_cast<std::uint32_t>(line.content_end);
      return;
    }
    const std::size_t end = ContentEnd(text_, line);
    const std::string_view piece = text_.substr(at, end - at);
    bool closed = true;
    const std::string_view quoted = PieceText(piece, &closed);
    if (!closed) Keep(KeptReason::kOpenString);
    // gettext ends the string at the NUL; what the editor shows would differ.
    // (Inline: a library call per piece costs more than the search.)
    if (ByteScan::Find<'\0'>(quoted, 0) != quoted.size()) Keep(KeptReason::kNulByte);
    if (first) value_->begin = static_cast<std::uint32_t>(at);
    value_->end = static_cast<std::uint32_t>(end);
    // The tables hold the text between a line's first and last quote, which
    // is what gettext reads only of a piece that is one plain string.
    if (msgstr_ || form_)
      canonical_ = canonical_ && MsgMod::IsCanonicalQuoted(piece, charset_);
    else
      source_canonical_ = source_canonical_ && MsgMod::IsCanonicalQuoted(piece, charset_);
  }

  // Whether `line` ends in CR LF; the last line of the text, when it has no
  // line end, takes that of the line before it.
  bool EndsInCrLf(const PoLine& line) const {
    if (line.next > line.content_end) return line.Crlf();
    return line.begin >= 2 && text_[line.begin - 2] == '\r';
  }

  // A keyword whose string gettext looked for on the next lines and did not
  // find: the entry is kept as it stands.
  void DropPendingString() {
    if (string_pending_) Keep(KeptReason::kNoString);
    string_pending_ = false;
  }

  void Finish() {
    DropPendingString();
    open_ = false;
    record_.comments = notes_.comments;
    record_.references = notes_.references;
    record_.flags = notes_.flags;
    record_.flag_lines = notes_.flag_lines;
    record_.fuzzy = notes_.fuzzy;
    record_.entry.end = static_cast<std::uint32_t>(last_line_end_);
    if (stage_ != Stage::kValue)
      Keep(record_.has_msgid ? KeptReason::kNoMsgstr : KeptReason::kNoMsgid);
    if (!canonical_) Keep(KeptReason::kQuoting);
    if (!source_canonical_) Keep(KeptReason::kSourceQuoting);
    if (record_.form_count > 0) {
      const PoForm* forms = layout_.forms.data() + record_.first_form;
      record_.msgstr = {forms[0].value.begin, forms[record_.form_count - 1].value.end};
    }
    const std::uint32_t index = static_cast<std::uint32_t>(layout_.records.size());
    if (record_.obsolete && record_.has_msgid) ++layout_.obsolete;
    if (!header_found_ && layout_.header_record < 0 && keyword_seen_ && IsHeader(record_)) {
      layout_.header_record = static_cast<std::int32_t>(index);
      ReadHeader();
    } else if (keyword_seen_ && !record_.obsolete) {
      List(index);
    }
    layout_.records.push_back(record_);
  }

  bool IsHeader(const PoRecord& r) const {
    if (!r.has_msgid || r.has_msgctxt || r.obsolete) return false;
    // The msgid's strings as gettext lexes them, also where a line holds
    // more than one ("" <CR> ""): empty only when every string is.
    const std::string_view value = r.msgid.Of(text_);
    bool inside = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
      const char c = value[i];
      if (inside) {
        if (c == '"')
          inside = false;
        else
          return false;
      } else if (c == '"') {
        inside = true;
      } else if (!IsGettextSpace(c) && c != '\n') {
        return false;
      }
    }
    return !inside;
  }

  void ReadHeader() {
    ForEachLine(text_, record_.entry.begin, record_.entry.end, [&](const PoLine& line) {
      catalog_.HeaderLines.emplace_back(line.Content(text_));
    });
    const TextSpan value =
        record_.form_count > 0 ? layout_.forms[record_.first_form].value : record_.msgstr;
    // gettext joins every string of a line ("charset=" "UTF-8\n"), so the
    // header is decoded as an edited one is read back; piece by piece only
    // where that refuses the value's shape.
    if (std::optional<std::string> joined = DecodeHeaderValue(value.Of(text_)))
      layout_.header = std::move(*joined);
    else
      ForEachPiece(text_, value, [&](std::string_view piece) {
        layout_.header += DecodeEscapes(PieceText(piece));
      });
    layout_.charset = CharsetField(layout_.header);
    charset_ = DoubleByteOf(layout_.charset);
  }

  void List(std::uint32_t index) {
    if (record_.plural)
      layout_.plural_slots.push_back(static_cast<std::uint32_t>(layout_.listed.size()));
    layout_.listed.push_back(index);
    // The tables make their strings when they are first looked at.
    using Kind = CatalogTable::Kind;
    tables_.mods->AppendSpan(record_.references.begin, record_.references.end, Kind::kReferences);
    tables_.ids->AppendSpan(record_.msgid.begin, record_.msgid.end, Kind::kPieces);
    const TextSpan value =
        record_.form_count > 0 ? layout_.forms[record_.first_form].value : record_.msgstr;
    tables_.strs->AppendSpan(value.begin, value.end, Kind::kPieces);
    const std::string_view comment = AsciiText::TrimSpaces(notes_.last.Of(text_));
    const auto comment_begin = static_cast<std::uint32_t>(comment.data() - text_.data());
    tables_.comments->AppendSpan(
        comment_begin, comment_begin + static_cast<std::uint32_t>(comment.size()), Kind::kPlain);
  }

  // In a charset whose bytes of the PO syntax are not ASCII's, no entry can
  // be written back safely: every one is kept as it stands.
  void KeepAllForCharset() {
    if (layout_.charset.empty() || KeepsPoSyntax(layout_.charset)) return;
    for (PoRecord& record : layout_.records)
      if (record.kept == KeptReason::kNone) record.kept = KeptReason::kCharset;
  }

  // Values read before the header named a double-byte charset are judged
  // again in it: the translations and the msgctxt, msgid and msgid_plural
  // alike. Only the two quoting reasons are reconsidered; Finish gives them
  // last, so a record kept for either has no other.
  void JudgeAgainByCharset() {
    if (charset_ == DoubleByte::kNone || layout_.header_record <= 0) return;
    const auto canonical = [&](TextSpan value) {
      bool all = true;
      if (value.empty()) return all;
      ForEachPiece(text_, value, [&](std::string_view piece) {
        std::size_t end = piece.size();
        while (end > 0 && IsGettextSpace(piece[end - 1])) --end;
        all = all && MsgMod::IsCanonicalQuoted(piece.substr(0, end), charset_);
      });
      return all;
    };
    for (std::int32_t r = 0; r < layout_.header_record; ++r) {
      PoRecord& record = layout_.records[static_cast<std::size_t>(r)];
      if (record.kept != KeptReason::kNone && record.kept != KeptReason::kQuoting &&
          record.kept != KeptReason::kSourceQuoting)
        continue;
      bool translations = record.form_count > 0 || canonical(record.msgstr);
      for (std::uint16_t f = 0; f < record.form_count; ++f)
        translations = translations && canonical(layout_.forms[record.first_form + f].value);
      const bool sources =
          canonical(record.msgctxt) && canonical(record.msgid) && canonical(record.msgid_plural);
      record.kept = !translations ? KeptReason::kQuoting
                    : !sources    ? KeptReason::kSourceQuoting
                                  : KeptReason::kNone;
    }
  }

  std::string_view text_;
  Catalog& catalog_;
  EntryTables tables_;
  PoLayout layout_;
  std::size_t part_begin_ = 0;
  std::size_t part_end_ = text_.size();
  bool header_found_ = false;  // by the part before this one
  bool ends_cleanly_ = true;

  // The record being read.
  bool open_ = false;
  PoRecord record_;
  Stage stage_ = Stage::kComments;
  bool keyword_seen_ = false;
  TextSpan* value_ = nullptr;     // the value quoted lines go on, if any
  PoForm* form_ = nullptr;        // the form being read, if any
  bool msgstr_ = false;           // the value being read is a plain msgstr
  bool string_pending_ = false;   // a keyword without a string waits for its first piece
  bool canonical_ = true;         // every translation piece so far reads back as written
  bool source_canonical_ = true;  // and every other piece
  Notes notes_;
  std::size_t last_line_end_ = 0;
  // Comment lines after a value, not yet given to an entry: they begin at
  // pending_begin_, say pending_notes_, and the entry before them ends at
  // end_before_pending_.
  bool pending_ = false;
  std::size_t pending_begin_ = 0;
  Notes pending_notes_;
  std::size_t end_before_pending_ = 0;
  DoubleByte charset_ = DoubleByte::kNone;  // as far as it is known yet
};

}  // namespace

void ClearTables(Catalog& catalog) {
  for (CatalogTable* table : {&catalog.MsgComments, &catalog.MsgIds, &catalog.MsgStrs,
                              &catalog.HeaderLines, &catalog.MsgMods})
    table->clear();
}

namespace {

// The start of the first line in [from, limit) where a part may begin: a
// comment line (but "#~") or a msgctxt or msgid line right after a blank
// line, where an entry begins unless the one before is unfinished. npos when
// there is none.
std::size_t PartStart(std::string_view text, std::size_t from, std::size_t limit) {
  // Blank lines are looked for as such, not line by line: a text of long
  // runs of lines without one would cost a call per line.
  const std::string_view window = text.substr(0, std::min(text.size(), limit + 2));
  std::size_t lf_lf = window.find("\n\n", from);
  std::size_t lf_crlf = window.find("\n\r\n", from);
  while (lf_lf != std::string_view::npos || lf_crlf != std::string_view::npos) {
    const bool plain = lf_lf < lf_crlf;
    const std::size_t start = plain ? lf_lf + 2 : lf_crlf + 3;
    if (start > limit) break;
    const std::string_view line = text.substr(start, 8);
    if (line.size() >= 2 && line[0] == '#'
            ? line[1] != '~'
            : line.starts_with("msgid ") || line.starts_with("msgctxt "))
      return start;
    if (plain)
      lf_lf = window.find("\n\n", lf_lf + 1);
    else
      lf_crlf = window.find("\n\r\n", lf_crlf + 1);
  }
  return std::string_view::npos;
}

// The parts of `text` begin at these offsets, the first at 0; at most
// `parts` of them, of about equal size.
std::vector<std::size_t> PartStarts(std::string_view text, std::size_t parts) {
  std::vector<std::size_t> starts{0};
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t target = std::max(text.size() / parts * k, starts.back() + 1);
    // A part that finds no place to begin within a MiB is left out.
    const std::size_t limit =
        std::min({text.size(), target + text.size() / parts, target + (std::size_t{1} << 20)});
    const std::size_t start = PartStart(text, target, limit);
    if (start != std::string_view::npos && start < text.size()) starts.push_back(start);
  }
  return starts;
}

// Reads `text` in the parts `starts` gives, at once on as many threads, and
// joins what they read; returns false (with the tables cleared) when the
// parts did not divide the text as a reading of the whole divides it.
bool ScanParts(std::string_view text, Catalog& catalog, const std::vector<std::size_t>& starts,
               PoLayout& layout) {
  const std::size_t count = starts.size();
  const auto end_of = [&](std::size_t k) { return k + 1 < count ? starts[k + 1] : text.size(); };
  std::vector<PartTables> tables(count);
  std::vector<std::unique_ptr<Scanner>> scanners;
  for (std::size_t k = 0; k < count; ++k)
    scanners.push_back(std::make_unique<Scanner>(
        text, catalog, k == 0 ? EntryTables::Of(catalog) : tables[k].Entry(),
        Part{starts[k], end_of(k)}));
  // Each part also checks its share of the text's blocks of 64 bytes.
  std::vector<TextChecksummer> checksums(count);
  WorkerPool::Shared().Run(count, [&](std::size_t k) {
    const std::size_t begin = starts[k] / 64 * 64;
    const std::size_t end = k + 1 < count ? starts[k + 1] / 64 * 64 : text.size();
    checksums[k].Add(text.substr(begin, end - begin));
    scanners[k]->ReadLines();
  });

  // The later parts took the header as found in the first, and backslashes
  // as plain ones: a double-byte charset reads its lines otherwise.
  bool joined = scanners[0]->HeaderFound() && scanners[0]->charset() == DoubleByte::kNone;
  for (std::size_t k = 0; k + 1 < count; ++k)
    joined = joined && scanners[k]->EndsCleanly() && scanners[k + 1]->BeginsCleanly();
  if (!joined) {
    ClearTables(catalog);
    return false;
  }
  // The parts' readings join at once, each into its own place.
  PoLayout& whole = scanners[0]->layout();
  std::vector<std::size_t> records(count + 1), forms(count + 1), listed(count + 1);
  for (std::size_t k = 0; k < count; ++k) {
    const PoLayout& part = scanners[k]->layout();
    records[k + 1] = records[k] + part.records.size();
    forms[k + 1] = forms[k] + part.forms.size();
    listed[k + 1] = listed[k] + part.listed.size();
  }
  whole.records.resize(records[count]);
  whole.forms.resize(forms[count]);
  whole.listed.resize(listed[count]);
  for (std::size_t k = 1; k < count; ++k)
    for (const std::uint32_t slot : scanners[k]->layout().plural_slots)
      whole.plural_slots.push_back(slot + static_cast<std::uint32_t>(listed[k]));
  for (std::size_t k = 1; k < count; ++k) checksums[0].Append(checksums[k]);
  whole.text_fingerprint = checksums[0].Finish();
  using Kind = CatalogTable::Kind;
  const EntryTables joined_tables = EntryTables::Of(catalog);
  joined_tables.mods->GrowForSpans(listed[count], Kind::kReferences);
  joined_tables.ids->GrowForSpans(listed[count], Kind::kPieces);
  joined_tables.strs->GrowForSpans(listed[count], Kind::kPieces);
  joined_tables.comments->GrowForSpans(listed[count], Kind::kPlain);
  WorkerPool::Shared().Run(count - 1, [&](std::size_t j) {
    const std::size_t k = j + 1;
    const PoLayout& part = scanners[k]->layout();
    PoRecord* record = whole.records.data() + records[k];
    for (const PoRecord& from : part.records) {
      *record = from;
      record->first_form += static_cast<std::uint32_t>(forms[k]);
      ++record;
    }
    std::copy(part.forms.begin(), part.forms.end(),
              whole.forms.begin() + static_cast<long>(forms[k]));
    std::uint32_t* index = whole.listed.data() + listed[k];
    for (const std::uint32_t from : part.listed)
      *index++ = from + static_cast<std::uint32_t>(records[k]);
    joined_tables.mods->SetSpans(listed[k], tables[k].mods);
    joined_tables.ids->SetSpans(listed[k], tables[k].ids);
    joined_tables.strs->SetSpans(listed[k], tables[k].strs);
    joined_tables.comments->SetSpans(listed[k], tables[k].comments);
  });
  for (std::size_t k = 1; k < count; ++k) whole.obsolete += scanners[k]->layout().obsolete;
  scanners[0]->JudgeAgain();
  layout = std::move(whole);
  return true;
}

}  // namespace

PoLayout ScanPoInParts(std::string_view text, Catalog& catalog, const std::string& path,
                       std::size_t parts) {
  if (text.size() > kMaxPoTextSize) throw TextTooLarge(path);
  PoLayout layout;
  const std::vector<std::size_t> starts = PartStarts(text, std::max<std::size_t>(parts, 1));
  if (starts.size() < 2 || !ScanParts(text, catalog, starts, layout)) {
    layout = Scanner(text, catalog).Scan();
    layout.text_fingerprint = TextChecksum(text);
  }
  if (layout.listed.empty()) throw NoEntries(path);
  return layout;
}

PoLayout ScanPo(std::string_view text, Catalog& catalog, const std::string& path) {
  // A part of a large text takes a thread of the shared pool. Below a MiB a
  // part takes less time than waking a thread on some machines, and a small
  // text leaves the pool unstarted.
  constexpr std::size_t kPartBytes = 1024 * 1024;
  std::size_t parts = text.size() / kPartBytes;
  if (parts > 1) parts = std::min(parts, WorkerPool::Shared().Width());
  return ScanPoInParts(text, catalog, path, parts);
}
