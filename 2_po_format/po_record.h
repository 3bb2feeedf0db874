#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "1_platform/byte_scan.h"

// What one reading of a PO text learns of each of its entries, and the few
// ways of looking at its lines that the whole core shares: the line splitter,
// the keyword classifier and the quote stripper. Entries are divided as
// gettext divides them: an entry is its comment lines (references and flags
// included), an optional msgctxt, a msgid, an optional msgid_plural and its
// msgstr or msgstr[i] lines, each keyword with its quoted continuation lines;
// a comment, msgctxt or msgid line that follows a value begins the next entry,
// with or without a blank line between. Blank lines inside an entry end
// nothing. Lines of obsolete entries ("#~ msgid ...") are read like any
// other, past their "#~".

// A range [begin, end) of byte offsets into the text.
struct TextSpan {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool empty() const { return begin == end; }
  std::string_view Of(std::string_view text) const { return text.substr(begin, end - begin); }
};

// The largest text a reading can describe: offsets are 32 bits wide.
inline constexpr std::size_t kMaxPoTextSize = UINT32_MAX - 1;

// One line of a text: its content [begin, content_end), which leaves out the
// LF and a CR right before it, and where the next line starts.
struct PoLine {
  std::size_t begin = 0;
  std::size_t content_end = 0;
  std::size_t next = 0;
  std::string_view Content(std::string_view text) const {
    return text.substr(begin, content_end - begin);
  }
  // True when the line ends in CR LF.
  bool Crlf() const { return next - content_end == 2; }
};

// The line that starts at `from` (from < text.size()): it ends at the next LF
// or at the end of the text.
inline PoLine LineAt(std::string_view text, std::size_t from) {
  PoLine line;
  line.begin = from;
  std::size_t end = ByteScan::Find<'\n'>(text, from);
  line.next = end < text.size() ? end + 1 : end;
  if (end > from && text[end - 1] == '\r') --end;
  line.content_end = end;
  return line;
}

// Calls `each(const PoLine&)` for every line that starts in [begin, end).
template <typename Each>
void ForEachLine(std::string_view text, std::size_t begin, std::size_t end, Each each) {
  while (begin < end && begin < text.size()) {
    const PoLine line = LineAt(text, begin);
    each(line);
    begin = line.next;
  }
}

// What a line is, by its first token after gettext's white space.
enum class PoLineKind : std::uint8_t {
  kBlank,
  kTranslatorComment,  // "#", "# text" and any "#" line of no other kind
  kExtractedComment,   // "#."
  kReference,          // "#:"
  kFlags,              // "#,"
  kPrevious,           // "#|"
  kMsgctxt,
  kMsgid,
  kMsgidPlural,
  kMsgstr,      // "msgstr" alone
  kMsgstrForm,  // "msgstr[i]"
  kQuoted,      // a line that begins with a double quote
  kOther,       // anything else: a line gettext refuses
};

// Sixteen bytes, so that it is returned in registers: the reader classifies
// every line.
struct PoLineClass {
  // Where in the line's content the token classified begins (its "#", its
  // keyword or its quote), and where what follows the keyword begins (past
  // the "]" of a form; past the two characters of a comment's mark). A text
  // holds at most kMaxPoTextSize bytes.
  std::uint32_t at = 0;
  std::uint32_t rest = 0;
  // The index of a msgstr[i] line, up to 1000; -1 when it is not a plain
  // decimal number.
  std::int16_t form = -1;
  PoLineKind kind = PoLineKind::kBlank;
  // The line begins with "#~" and was classified by what follows it.
  bool obsolete = false;
  // The keyword is written in lower case, as gettext requires.
  bool exact = true;
};

// True for a comment kind.
constexpr bool IsComment(PoLineKind kind) {
  return kind >= PoLineKind::kTranslatorComment && kind <= PoLineKind::kPrevious;
}
// True for a keyword kind.
constexpr bool IsKeyword(PoLineKind kind) {
  return kind >= PoLineKind::kMsgctxt && kind <= PoLineKind::kMsgstrForm;
}

// Classifies the content of one line. Keywords are recognised in any letter
// case (`exact` tells), and only as whole words: "msgidx" is no msgid.
PoLineClass ClassifyLine(std::string_view content);

// The commonest line of a catalog read in one scan of its bytes: a quoted
// piece that is one plain string, alone on its line or after a lower-case
// keyword and one space at the line's start ("msgid \"text\"", "msgstr[1]
// \"text\""). Plain means: between its two quotes no LF, CR or NUL, no quote
// that no backslash escapes and no backslash escaping a line end, CR or NUL;
// and the closing quote followed at once by LF, CR LF or the end of the text.
// Returns true for such a line, with `line` as LineAt(text, from) gives it and
// `cls` as ClassifyLine gives its content; the piece from the opening quote
// (line.begin + cls.rest + 1 for a keyword, line.begin for a quoted line) to
// line.content_end is then closed for PieceText, free of NUL, and
// IsCanonicalQuoted in a single-byte charset. Returns false for every other
// line, which LineAt and ClassifyLine read; the exact tools then judge it.
inline bool ReadPlainLine(std::string_view text, std::size_t from, PoLine& line, PoLineClass& cls);

// The text of one quoted piece as written, escapes kept: `piece` begins at its
// opening quote; the text runs to its closing quote, the last byte before any
// trailing white space. When the piece has no closing quote of its own (a
// lone quote, or other bytes after the last quote) the text is everything
// after the opening quote and `closed` is set to false.
std::string_view PieceText(std::string_view piece, bool* closed = nullptr);

// Calls `each(std::string_view piece)` for each quoted piece of the value
// `value` (from the opening quote of its first piece to the end of its last
// one), in order; each piece begins at its opening quote and ends at the end
// of its line, trailing white space included.
template <typename Each>
void ForEachPiece(std::string_view text, TextSpan value, Each each) {
  bool first = true;
  ForEachLine(text, value.begin, value.end, [&](const PoLine& line) {
    std::string_view content =
        text.substr(line.begin, std::min<std::size_t>(line.content_end, value.end) - line.begin);
    if (!first) {
      const std::size_t quote = content.find('"');
      if (quote == std::string_view::npos) return;  // a blank line between pieces
      content.remove_prefix(quote);
    }
    first = false;
    each(content);
  });
}

// The value's pieces joined by `separator`, escapes kept: the tables join
// them by CR LF, gettext by nothing.
std::string JoinedPieces(std::string_view text, TextSpan value, std::string_view separator);

// True when the value's pieces joined by CR LF are exactly `joined`, without
// building the joined text.
bool PiecesAre(std::string_view text, TextSpan value, std::string_view joined);

// `text` with its backslash escapes decoded as gettext decodes them ("\\n"
// becomes a line feed).
std::string DecodeEscapes(std::string_view text);

// The flags of a "#," line given from its "#": the text after "#," split, as
// gettext splits it, at commas and at white space, empty pieces left out.
std::vector<std::string> FlagsOfLine(std::string_view line);

// True when the "#," line given from its "#" holds the flag "fuzzy".
bool HasFuzzyFlag(std::string_view line);

// Calls `each(std::string_view line)` with each comment line of the record
// whose comments span `comments` but its reference lines, from its "#" to
// the end of its content, trimmed of spaces, in file order.
template <typename Each>
void ForEachNote(std::string_view text, TextSpan comments, Each each) {
  ForEachLine(text, comments.begin, comments.end, [&](const PoLine& line) {
    const std::string_view content = line.Content(text);
    const PoLineClass cls = ClassifyLine(content);
    if (!IsComment(cls.kind) || (cls.kind == PoLineKind::kReference && !cls.obsolete)) return;
    std::string_view note = content.substr(cls.at);
    while (!note.empty() && note.back() == ' ') note.remove_suffix(1);
    each(note);
  });
}

// `text` less every CR LF pair: a table's text as gettext joins its pieces.
std::string WithoutLineBreaks(std::string_view text);

// Why saving keeps an entry exactly as it stands; kNone for an entry it
// writes. An entry has at most one reason: the first one met.
enum class KeptReason : std::uint8_t {
  kNone,
  kCommentInside,  // a comment line stands among its keyword lines
  kStrayLine,      // a line gettext cannot read
  kStrayQuote,     // a quoted line that follows no keyword
  kKeywordCase,    // a keyword not in lower case
  kNoString,       // a keyword without a quoted string
  kOpenString,     // a quoted string without its closing quote
  kContextOrder,   // a msgctxt after its msgid
  kTwoMsgids,      // a second msgid
  kPluralOrder,    // a msgid_plural that does not follow the msgid
  kNoMsgid,        // no msgid, or a msgstr without a msgid before it
  kNoMsgstr,       // no msgstr at all
  kTwoMsgstrs,     // a second plain msgstr
  kMixedForms,     // msgstr beside msgstr[i]
  kNoPlural,       // msgstr[i] without msgid_plural
  kFormIndex,      // a msgstr[i] whose index is not a plain number up to 99
  kFormOrder,      // forms not numbered 0, 1, 2... in order
  kQuoting,        // its translation is not quoted the way saving writes it
  kSourceQuoting,  // its msgctxt, msgid or msgid_plural is not one plain string a line
  kMixedObsolete,  // obsolete and active lines in one entry
  kNulByte,        // a quoted string holds a NUL byte, where gettext ends the string
  kCharset,        // the header's charset does not keep the PO syntax (KeepsPoSyntax)
};

// The reason in a few words, to follow "saving will not write it, as ...".
const char* KeptBecause(KeptReason reason);

// One form of a plural entry: a msgstr[i] line with its continuation lines.
struct PoForm {
  // Just past the "]" of the keyword, and the form's value: from its first
  // opening quote to the end of its last piece.
  std::uint32_t keyword_end = 0;
  TextSpan value;
  std::uint16_t index = 0;
  bool crlf = false;  // the line end of the msgstr[i] line (see PoRecord::crlf)
};

// One entry of the text, as gettext reads it.
struct PoRecord {
  // The entry's own lines: from the start of its first line to just past the
  // line end of its last non-blank line (or the end of the text). Blank lines
  // between entries belong to none.
  TextSpan entry;
  // Its comment lines, from the start of the first to past the line end of
  // the last; empty when it has none. Comment lines stand before the keyword
  // lines, except in an entry kept for a comment line inside it.
  TextSpan comments;
  // Its reference lines ("#:"), from the first to the end of the last line's
  // content; and its last flag line ("#,"), the one gettext reads, without
  // its line end. Empty when there are none.
  TextSpan references;
  TextSpan flags;
  // The start of its first keyword line (msgctxt or msgid, or whatever
  // keyword comes first).
  std::uint32_t keywords = 0;
  // The values: from the opening quote of the first piece to the end of the
  // last one. `msgstr` is a plain entry's value, or for a plural entry the
  // span from its first form's value to its last.
  TextSpan msgctxt;
  TextSpan msgid;
  TextSpan msgid_plural;
  TextSpan msgstr;
  // Just past a plain entry's "msgstr": a replacement of its value starts
  // here.
  std::uint32_t msgstr_keyword_end = 0;
  // Its forms, PoLayout::forms[first_form, first_form + form_count).
  std::uint32_t first_form = 0;
  std::uint16_t form_count = 0;
  std::uint16_t flag_lines = 0;  // how many "#," lines it has
  KeptReason kept = KeptReason::kNone;
  bool has_msgctxt : 1 = false;
  bool has_msgid : 1 = false;
  bool plural : 1 = false;  // it has a msgid_plural or a msgstr[i]
  bool obsolete : 1 = false;
  // Its last flag line holds "fuzzy": gettext takes it as fuzzy.
  bool fuzzy : 1 = false;
  // The line end that joins a rewritten plain value's lines: that of its
  // msgstr line, or, when that line is the last of the text and has none,
  // that of the line before.
  bool crlf : 1 = false;

  // True when saving may rewrite it: a plain value, or plural forms.
  bool Writable() const { return kept == KeptReason::kNone; }
};

inline bool ReadPlainLine(std::string_view text, std::size_t from, PoLine& line, PoLineClass& cls) {
  const std::size_t n = text.size();
  const char* const p = text.data() + from;
  const std::size_t left = n - from;
  const auto starts = [&](std::string_view prefix) {
    return left > prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
  };
  cls = PoLineClass();
  std::size_t quote = from;
  if (*p == '"') {
    cls.kind = PoLineKind::kQuoted;
  } else if (*p != 'm' || !starts("msg")) {
    return false;
  } else if (starts("msgid \"")) {
    cls.kind = PoLineKind::kMsgid;
    cls.rest = 5;
  } else if (starts("msgstr \"")) {
    cls.kind = PoLineKind::kMsgstr;
    cls.rest = 6;
  } else if (starts("msgstr[")) {
    // One or two digits, then "] \"".
    if (left < 11 || p[7] < '0' || p[7] > '9') return false;
    std::size_t close = 8;
    int form = p[7] - '0';
    if (p[8] >= '0' && p[8] <= '9') {
      form = form * 10 + (p[8] - '0');
      close = 9;
    }
    if (left <= close + 2 || p[close] != ']' || p[close + 1] != ' ' || p[close + 2] != '"')
      return false;
    cls.kind = PoLineKind::kMsgstrForm;
    cls.form = form;
    cls.rest = close + 1;
  } else if (starts("msgctxt \"")) {
    cls.kind = PoLineKind::kMsgctxt;
    cls.rest = 7;
  } else if (starts("msgid_plural \"")) {
    cls.kind = PoLineKind::kMsgidPlural;
    cls.rest = 12;
  } else {
    return false;
  }
  if (cls.kind != PoLineKind::kQuoted) quote = from + cls.rest + 1;
  // The one scan: the next byte that may end or spoil the string.
  std::size_t i = quote + 1;
  for (;;) {
    i = ByteScan::FindStringStop(text, i);
    if (i == n) return false;
    const char c = text[i];
    if (c == '"') break;
    if (c != '\\') {
      if (c == '\n' || c == '\r' || c == '\0') return false;
      ++i;  // another control byte, which a plain string may hold
      continue;
    }
    if (i + 1 == n) return false;
    const char escaped = text[i + 1];
    if (escaped == '\n' || escaped == '\r' || escaped == '\0') return false;
    i += 2;
  }
  line.begin = from;
  line.content_end = i + 1;
  if (i + 1 == n) {
    line.next = n;
  } else if (text[i + 1] == '\n') {
    line.next = i + 2;
  } else if (text[i + 1] == '\r' && i + 2 < n && text[i + 2] == '\n') {
    line.next = i + 3;
  } else {
    return false;
  }
  return true;
}
