/*
 * Classifies the lines of a PO text and turns its quoted pieces into strings. ClassifyLine goes by
 * the first byte that is not a space: comments are told apart by their second byte, while other
 * lines, and whatever follows "#~", go through ClassifyToken. PieceText strips the quotes from one
 * piece, and both JoinedPieces and PiecesAre build on it, the first to make a joined value and the
 * second to compare with one without allocating. The functions keep no state of their own, and the
 * views that PieceText returns point into the caller's text, which must outlive them.
 */
#include "2_po_format/po_record.h"

#include <algorithm>

#include "1_platform/ascii_text.h"

namespace {

using AsciiText::IsGettextSpace;
using AsciiText::LowerAscii;

std::size_t SkipSpace(std::string_view s, std::size_t i) {
  while (i < s.size() && IsGettextSpace(s[i])) ++i;
  return i;
}

// The bytes gettext's scanner takes into a keyword.
bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$';
}

// Classifies the token at `i` of `content`: a keyword, a quote or another
// line; never a comment or a blank.
PoLineClass ClassifyToken(std::string_view content, std::size_t i) {
  // Reads content[i] unchecked, so i must be inside the content; both callers test that first.
  PoLineClass cls;
  cls.at = cls.rest = i;
  if (content[i] == '"') {
    cls.kind = PoLineKind::kQuoted;
    return cls;
  }
  // The whole run of word bytes is taken before any comparison, so "msgids" is an unknown word and
  // not "msgid" with a tail.
  std::size_t end = i;
  while (end < content.size() && IsWordByte(content[end])) ++end;
  const std::string_view word = content.substr(i, end - i);
  // The word in any letter case, and whether it is in lower case.
  const auto is = [&](std::string_view keyword) {
    // Equal length is required, so "msgid" never matches "msgid_plural" and the order of the tests
    // below does not matter.
    if (word.size() != keyword.size()) return false;
    bool exact = true;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (LowerAscii(word[k]) != keyword[k]) return false;
      exact = exact && word[k] == keyword[k];
    }
    // Set only on a match: "MsgId" is still recognised as msgid, but with exact false.
    cls.exact = exact;
    return true;
  };
  cls.rest = end;
  if (is("msgctxt")) {
    cls.kind = PoLineKind::kMsgctxt;
  } else if (is("msgid")) {
    cls.kind = PoLineKind::kMsgid;
  } else if (is("msgid_plural")) {
    cls.kind = PoLineKind::kMsgidPlural;
  } else if (is("msgstr")) {
    // Spaces may stand around the bracket and the number: "msgstr [ 2 ]" gives form 2, with rest
    // just after the "]".
    std::size_t j = SkipSpace(content, end);
    if (j < content.size() && content[j] == '[') {
      cls.kind = PoLineKind::kMsgstrForm;
      j = SkipSpace(content, j + 1);
      const std::size_t digits = j;
      int index = 0;
      // The cap keeps a long run of digits from overflowing the int: 99999 goes 9, 99, 999, 1000,
      // 1000.
      for (; j < content.size() && content[j] >= '0' && content[j] <= '9'; ++j)
        index = std::min(index * 10 + (content[j] - '0'), 1000);
      const bool number = j > digits;
      j = SkipSpace(content, j);
      if (j < content.size() && content[j] == ']') {
        // Empty brackets, or ones holding something other than digits before the "]", never yield
        // a usable index: "msgstr[]" gives -1.
        cls.form = number ? index : -1;
        cls.rest = j + 1;
      } else {
        // Without a "]" the form is left unset and rest marks where the scan stopped.
        cls.rest = j;
      }
    } else {
      cls.kind = PoLineKind::kMsgstr;
    }
  } else {
    // The word may be empty, as in a line that starts with "=", and then rest equals at.
    cls.kind = PoLineKind::kOther;
    cls.exact = true;
  }
  return cls;
}

}  // namespace

PoLineClass ClassifyLine(std::string_view content) {
  PoLineClass cls;
  const std::size_t i = SkipSpace(content, 0);
  cls.at = cls.rest = i;
  if (i == content.size()) return cls;
  if (content[i] != '#') return ClassifyToken(content, i);
  // A lone "#" gets NUL as its mark and so falls to the default case, a translator comment.
  const char mark = i + 1 < content.size() ? content[i + 1] : '\0';
  if (mark == '~') {
    // An obsolete entry's line reads as the line after its "#~".
    const std::size_t j = SkipSpace(content, i + 2);
    if (j < content.size()) {
      // The whole content is passed along with j, not a substring, so that at and rest still count
      // from the start of the line.
      PoLineClass inner = ClassifyToken(content, j);
      if (inner.kind != PoLineKind::kOther) {
        inner.obsolete = true;
        return inner;
      }
    }
    // No keyword or quote follows the "#~". In "#~| msgid" the token at "|" is an empty word,
    // hence kOther, and the line is told here by that byte.
    cls.obsolete = true;
    cls.kind = j < content.size() && content[j] == '|' ? PoLineKind::kPrevious
                                                       : PoLineKind::kTranslatorComment;
    // For "#~" alone j is already at the end, so j + 1 must be clamped.
    cls.rest = std::min(j + 1, content.size());
    return cls;
  }
  cls.rest = std::min(i + 2, content.size());
  switch (mark) {
    case ':':
      cls.kind = PoLineKind::kReference;
      break;
    case ',':
      cls.kind = PoLineKind::kFlags;
      break;
    case '.':
      cls.kind = PoLineKind::kExtractedComment;
      break;
    case '|':
      cls.kind = PoLineKind::kPrevious;
      break;
    default:
      cls.kind = PoLineKind::kTranslatorComment;
      // The second byte is part of the comment's text here, so only the "#" is skipped: the rest
      // of "#hello" is "hello".
      cls.rest = i + 1;
      break;
  }
  return cls;
}

std::string_view PieceText(std::string_view piece, bool* closed) {
  std::size_t end = piece.size();
  while (end > 1 && IsGettextSpace(piece[end - 1])) --end;
  // At least two bytes are needed, so that a lone quote does not count as both the opening and the
  // closing one.
  const bool has_close = end >= 2 && piece[end - 1] == '"';
  if (closed) *closed = has_close;
  // An unclosed piece loses its first byte but keeps its trailing spaces. The minimum guards an
  // empty piece, for which substr(1) would throw.
  if (!has_close) return piece.substr(std::min<std::size_t>(1, piece.size()));
  return piece.substr(1, end - 2);
}

std::string JoinedPieces(std::string_view text, TextSpan value, std::string_view separator) {
  // Most values are one piece on one line.
  const std::string_view span = value.Of(text);
  if (span.find('\n') == std::string_view::npos) return std::string(PieceText(span));
  std::string joined;
  bool first = true;
  ForEachPiece(text, value, [&](std::string_view piece) {
    if (!first) joined += separator;
    first = false;
    joined += PieceText(piece);
  });
  return joined;
}

// Expects CR LF between pieces, as JoinedPieces gives with that separator. The pieces "ab" and "c"
// match "ab\r\nc", with at going 0, 2, 4, 5.
bool PiecesAre(std::string_view text, TextSpan value, std::string_view joined) {
  const std::string_view span = value.Of(text);
  if (span.find('\n') == std::string_view::npos) return PieceText(span) == joined;
  std::size_t at = 0;
  bool same = true;
  bool first = true;
  ForEachPiece(text, value, [&](std::string_view piece) {
    if (!same) return;
    if (!first) {
      same = joined.size() - at >= 2 && joined[at] == '\r' && joined[at + 1] == '\n';
      at += 2;
    }
    first = false;
    const std::string_view inner = PieceText(piece);
    // same is tested first because after a failed separator at may lie past the end, and the
    // unsigned subtraction would wrap to a huge number.
    same = same && joined.size() - at >= inner.size() && joined.substr(at, inner.size()) == inner;
    at += inner.size();
  });
  // The position must have reached the end, or joined holds more than the pieces do.
  return same && at == joined.size();
}

std::string WithoutLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0;;) {
    // Only the pair is removed; a CR or LF standing alone is kept.
    const std::size_t cr = text.find("\r\n", at);
    if (cr == std::string_view::npos) {
      out.append(text.substr(at));
      return out;
    }
    out.append(text.substr(at, cr - at));
    at = cr + 2;
  }
}

std::string DecodeEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    // Both bytes are consumed together, so an escaped backslash followed by "n" decodes to a
    // backslash and an "n", not to a line feed.
    const char e = text[++i];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'v':
        out += '\v';
        break;
      default:
        out += e;
        break;
    }
  }
  return out;
}

std::vector<std::string> FlagsOfLine(std::string_view line) {
  // gettext ends a flag at a comma or at white space alike, so that
  // "#, fuzzy c-format" holds two flags, and msgfmt leaves that entry out.
  constexpr std::string_view kSeparators = ", \t\r\n\f\v";
  std::vector<std::string> flags;
  // Drops the "#," mark; a shorter line leaves nothing and gives no flags.
  std::string_view rest = line.substr(std::min<std::size_t>(2, line.size()));
  for (;;) {
    const std::size_t start = rest.find_first_not_of(kSeparators);
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find_first_of(kSeparators), rest.size());
    flags.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  return flags;
}

bool HasFuzzyFlag(std::string_view line) {
  // Goes on after a rejected match: in "#, fuzzy-x, fuzzy" the one at 3 ends in "-", and the one
  // at 12 counts.
  for (std::size_t at = line.find("fuzzy"); at != std::string_view::npos;
       at = line.find("fuzzy", at + 1)) {
    const auto separator = [](char c) { return c == ',' || IsGettextSpace(c) || c == '\n'; };
    // at <= 2 admits "#,fuzzy", where the mark stands right before the word, and keeps line[at -
    // 1] from being read at 0.
    const bool starts = at <= 2 || separator(line[at - 1]);
    const bool ends = at + 5 == line.size() || separator(line[at + 5]);
    if (at >= 2 && starts && ends) return true;
  }
  return false;
}

// The texts are string literals, so the caller frees nothing, and each is a clause to be set into
// a longer sentence.
const char* KeptBecause(KeptReason reason) {
  switch (reason) {
    case KeptReason::kNone:
      return "";
    case KeptReason::kCommentInside:
      return "a comment line stands among its keyword lines";
    case KeptReason::kStrayLine:
      return "it holds a line gettext cannot read";
    case KeptReason::kStrayQuote:
      return "a quoted line follows no keyword";
    case KeptReason::kKeywordCase:
      return "a keyword is not in lower case";
    case KeptReason::kNoString:
      return "a keyword has no quoted string";
    case KeptReason::kOpenString:
      return "a quoted string has no closing quote";
    case KeptReason::kContextOrder:
      return "its msgctxt does not come first";
    case KeptReason::kTwoMsgids:
      return "it has two msgids";
    case KeptReason::kPluralOrder:
      return "its msgid_plural does not follow its msgid";
    case KeptReason::kNoMsgid:
      return "it has no msgid";
    case KeptReason::kNoMsgstr:
      return "it has no msgstr";
    case KeptReason::kTwoMsgstrs:
      return "it has two msgstr lines";
    case KeptReason::kMixedForms:
      return "it mixes msgstr with msgstr[i]";
    case KeptReason::kNoPlural:
      return "it has no msgid_plural";
    case KeptReason::kFormIndex:
      return "a msgstr[i] line has no plain index up to 99";
    case KeptReason::kFormOrder:
      return "its forms are not numbered 0, 1, 2... in order";
    case KeptReason::kQuoting:
      return "its translation is not quoted the way saving writes it";
    case KeptReason::kSourceQuoting:
      return "its source text holds a quoted line the editor cannot show as gettext reads it";
    case KeptReason::kMixedObsolete:
      return "it mixes obsolete lines with others";
    case KeptReason::kNulByte:
      return "a quoted string holds a NUL byte";
    case KeptReason::kCharset:
      return "the catalog's charset cannot be edited here";
  }
  // Reached only by a value that no case names.
  return "";
}
