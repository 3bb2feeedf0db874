#include "4_spelling/word_rules.h"

namespace {

constexpr char16_t kRightSingleQuote = u'\u2019';

// The code point at `i` and how many UTF-16 units it takes.
char32_t CodePointAt(QStringView text, qsizetype i, qsizetype* units) {
  const QChar c = text[i];
  if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    *units = 2;
    return QChar::surrogateToUcs4(c, text[i + 1]);
  }
  *units = 1;
  return c.unicode();
}

// Letters, digits and combining marks (Arabic vowel marks, accents typed
// apart) make words; everything else parts them.
bool IsWordPoint(char32_t code) {
  if (code < 0x80)
    return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
           (code >= u'0' && code <= u'9');
  // One look at the character's category, which a long line asks of every
  // character: marks and numbers come first in Qt's list, letters together.
  const QChar::Category category = QChar::category(code);
  return category <= QChar::Number_Other ||
         (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other);
}

// How many units the word character at `i` takes; 0 when there is none.
qsizetype WordCharAt(QStringView text, qsizetype i) {
  if (i < 0 || i >= text.size()) return 0;
  qsizetype units = 0;
  const char32_t code = CodePointAt(text, i, &units);
  return IsWordPoint(code) ? units : 0;
}

bool WordCharBefore(QStringView text, qsizetype i) {
  if (i <= 0) return false;
  if (text[i - 1].isLowSurrogate() && i >= 2) return WordCharAt(text, i - 2) == 2;
  return WordCharAt(text, i - 1) == 1;
}

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(QChar c) {
  return IsAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool IsIdentifierChar(QChar c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'_'; }

// The length of the backslash escape at `i` (a backslash and what it
// escapes, as written in the catalog); 0 when there is no backslash.
qsizetype EscapeAt(QStringView text, qsizetype i) {
  if (text[i] != u'\\') return 0;
  if (i + 1 >= text.size()) return 1;
  const QChar next = text[i + 1];
  if (next == u'x') {
    qsizetype j = i + 2;
    while (j < text.size() && IsHexDigit(text[j])) ++j;
    return j - i;
  }
  if (next >= u'0' && next <= u'7') {
    qsizetype j = i + 1;
    while (j < text.size() && j < i + 4 && text[j] >= u'0' && text[j] <= u'7') ++j;
    return j - i;
  }
  return 2;
}

// An escape that stands for white space (\n, \t, \r) ends a piece of text as
// a space does: "ligne\nSuite" is two words.
bool IsSpaceEscape(QStringView text, qsizetype i) {
  return text[i] == u'\\' && i + 1 < text.size() &&
         (text[i + 1] == u'n' || text[i + 1] == u't' || text[i + 1] == u'r');
}

// The length of the entity (&amp; &#233; &#xE9;) at `i`; 0 when there is none.
qsizetype EntityAt(QStringView text, qsizetype i) {
  if (text[i] != u'&') return 0;
  qsizetype j = i + 1;
  const qsizetype limit = std::min(text.size(), i + 40);
  if (j < limit && text[j] == u'#') {
    ++j;
    const bool hex = j < limit && (text[j] == u'x' || text[j] == u'X');
    if (hex) ++j;
    const qsizetype digits = j;
    while (j < limit && (hex ? IsHexDigit(text[j]) : IsAsciiDigit(text[j]))) ++j;
    if (j == digits) return 0;
  } else {
    if (j >= limit || !IsAsciiLetter(text[j])) return 0;
    while (j < limit && (IsAsciiLetter(text[j]) || IsAsciiDigit(text[j]))) ++j;
  }
  return j < limit && text[j] == u';' ? j + 1 - i : 0;
}

// Where the rest of a printf directive from `j` ends: width, precision,
// length and the conversion letter; 0 when no conversion letter ends it.
qsizetype PrintfTail(QStringView text, qsizetype j) {
  const qsizetype n = text.size();
  if (j < n && text[j] == u'*')
    ++j;
  else
    while (j < n && IsAsciiDigit(text[j])) ++j;
  if (j + 1 < n && text[j] == u'.' && (IsAsciiDigit(text[j + 1]) || text[j + 1] == u'*')) {
    ++j;
    if (text[j] == u'*')
      ++j;
    else
      while (j < n && IsAsciiDigit(text[j])) ++j;
  }
  for (int length = 0; length < 3 && j < n; ++length) {
    const QChar c = text[j];
    const bool size_letter =
        c == u'h' || c == u'l' || c == u'L' || c == u'j' || c == u'z' || c == u't' || c == u'w';
    if (size_letter && j + 1 < n && IsAsciiLetter(text[j + 1])) {
      ++j;
      continue;
    }
    if (c == u'I' && j + 2 < n &&
        ((text[j + 1] == u'6' && text[j + 2] == u'4') ||
         (text[j + 1] == u'3' && text[j + 2] == u'2'))) {
      j += 3;
      continue;
    }
    break;
  }
  return j < n && IsAsciiLetter(text[j]) ? j + 1 : 0;
}

// The length of the printf or Qt placeholder at `i`, of "%%", or of gcc's
// quoted code %<...%> whole; 1 for a lone percent sign.
qsizetype PlaceholderAt(QStringView text, qsizetype i) {
  const qsizetype n = text.size();
  if (i + 1 >= n) return 1;
  const QChar next = text[i + 1];
  if (next == u'%') return 2;
  if (next == u'<') {
    const qsizetype end = text.indexOf(u"%>", i + 2);
    return end < 0 ? 2 : end + 2 - i;
  }
  if (next == u'>' || next == u'{' || next == u'}' || next == u'@') return 2;
  qsizetype j = i + 1;
  if (next == u'(') {  // Python's %(name)s
    const qsizetype close = text.indexOf(u')', j);
    if (close < 0 || close - j > 64) return 1;
    for (qsizetype k = j + 1; k < close; ++k)
      if (text[k].isSpace()) return 1;
    j = close + 1;
  } else if (next == u'L' && i + 2 < n && IsAsciiDigit(text[i + 2])) {  // Qt's %L1
    j = i + 2;
    while (j < n && IsAsciiDigit(text[j])) ++j;
    return j - i;
  }
  const qsizetype digits = j;
  while (j < n && IsAsciiDigit(text[j])) ++j;
  if (j > digits) {
    if (j < n && text[j] == u'$') {
      ++j;  // a positional argument, %1$d
    } else {
      // A width (%10s), or else Qt's %1.
      const qsizetype tail = PrintfTail(text, digits);
      return tail > 0 ? tail - i : j - i;
    }
  }
  const qsizetype flags = j;
  while (j < n && (text[j] == u'-' || text[j] == u'+' || text[j] == u'#' || text[j] == u'0' ||
                   text[j] == u'\'' || text[j] == u'q'))
    ++j;
  const qsizetype tail = PrintfTail(text, j);
  // gcc's %' is an apostrophe of its own: in "l%'extension" the word goes on
  // after it, where "%'d" ends at its conversion.
  if (next == u'\'' && tail > 0 && WordCharAt(text, tail)) return 2;
  if (tail > 0) return tail - i;
  return j > flags ? j - i : 1;
}

// The length of {name}, {0}, {} or {0:.2f} at `i`; 0 when the braces do not
// make a placeholder (they hold a space or are not closed).
qsizetype BracesAt(QStringView text, qsizetype i) {
  if (text[i] != u'{') return 0;
  const qsizetype limit = std::min(text.size(), i + 100);
  for (qsizetype j = i + 1; j < limit; ++j) {
    if (text[j] == u'}') return j + 1 - i;
    if (text[j].isSpace() || text[j] == u'{') return 0;
  }
  return 0;
}

// ${name}, $name, $1: shell and template variables.
qsizetype VariableAt(QStringView text, qsizetype i) {
  if (text[i] != u'$' || i + 1 >= text.size()) return 0;
  if (const qsizetype braces = BracesAt(text, i + 1)) return braces + 1;
  qsizetype j = i + 1;
  while (j < text.size() && IsIdentifierChar(text[j])) ++j;
  return j - i - 1 > 0 ? j - i : 0;
}

// The length of the markup tag at `i` (<b>, </a>, <br/>, <!-- -->,
// <file>); 0 when "<" opens none, as in "a < b".
qsizetype TagAt(QStringView text, qsizetype i) {
  if (text[i] != u'<' || i + 1 >= text.size()) return 0;
  const QChar next = text[i + 1];
  if (!(next.isLetter() || next == u'/' || next == u'!' || next == u'?')) return 0;
  const qsizetype limit = std::min(text.size(), i + 1000);
  for (qsizetype j = i + 1; j < limit; ++j) {
    if (text[j] == u'>') return j + 1 - i;
    if (text[j] == u'<' || text[j] == u'\r' || text[j] == u'\n') return 0;
  }
  return 0;
}

bool IsOpeningPunctuation(QChar c) {
  return c == u'(' || c == u'[' || c == u'"' || c == u'\'' || c == u'`' || c == u'\u00AB' ||
         c == u'\u201C' || c == u'\u2018' || c == u'\u201E' || c == u'\\';
}

// True when the piece of text between white space is a URL, an e-mail
// address or a file path, none of which holds words to check.
bool IsAddressOrPath(QStringView chunk) {
  // Most pieces are plain words: only one with a mark of an address or a path
  // is looked at closely.
  bool marked = false;
  for (const QChar c : chunk) {
    if (c == u':' || c == u'.' || c == u'@' || c == u'/' || c == u'\\' || c == u'~') {
      marked = true;
      break;
    }
  }
  if (!marked) return false;
  if (chunk.contains(u"://") || chunk.contains(u"mailto:") || chunk.contains(u"www.")) return true;
  const qsizetype at = chunk.indexOf(u'@');
  if (at > 0 && WordCharAt(chunk, at + 1) && WordCharBefore(chunk, at)) {
    const qsizetype dot = chunk.indexOf(u'.', at);
    if (dot > at && WordCharAt(chunk, dot + 1)) return true;
  }
  qsizetype lead = 0;
  while (lead < chunk.size() && IsOpeningPunctuation(chunk[lead])) ++lead;
  const QStringView body = chunk.sliced(lead);
  if (body.size() >= 2) {
    const QChar a = body[0], b = body[1];
    if (a == u'/' && (WordCharAt(body, 1) || b == u'.' || b == u'_')) return true;
    if ((a == u'~' || a == u'.') && (b == u'/' || body.startsWith(u"../"))) return true;
    if (body.size() >= 3 && IsAsciiLetter(a) && b == u':' && (body[2] == u'\\' || body[2] == u'/'))
      return true;
  }
  const qsizetype first_slash = body.indexOf(u'/');
  if (first_slash > 0) {
    const qsizetype last_slash = body.lastIndexOf(u'/');
    if (last_slash != first_slash && WordCharAt(body, last_slash + 1)) return true;
    const qsizetype dot = body.indexOf(u'.', last_slash);
    if (dot > last_slash && WordCharAt(body, dot + 1)) return true;
  }
  // A Windows path as the catalog writes it: its backslashes doubled.
  const qsizetype backslashes = body.indexOf(u"\\\\");
  if (backslashes > 0 && WordCharBefore(body, backslashes) && WordCharAt(body, backslashes + 2))
    return true;
  return false;
}

// Where the piece of text that starts at `i` ends: at white space or at an
// escape that stands for it.
qsizetype ChunkEnd(QStringView text, qsizetype i) {
  qsizetype j = i;
  while (j < text.size() && !text[j].isSpace() && !IsSpaceEscape(text, j)) ++j;
  return j;
}

bool IsAcceleratorMark(QStringView text, qsizetype i) {
  return text[i] == u'_' || (text[i] == u'&' && EntityAt(text, i) == 0);
}

bool IsJoiner(QChar c) { return c == u'\'' || c == kRightSingleQuote || c == u'-'; }

// One run of word characters and the marks that join them, from `i`.
struct WordRun {
  qsizetype end = 0;
  QString word;  // without accelerator marks
  int marks = 0;
  // Where in `word` a "_" stood between two of its letters: "non_installation"
  // may be an identifier of two words as well as a word with its mark.
  std::vector<qsizetype> inner_marks;
  bool digit = false;
  bool dotted = false;  // file.c, gnu.org, e.g: a name, not a word
};

// True when a word starts at `i`: a word character, or an accelerator mark
// (or a run of "_") right before one.
bool WordStartsAt(QStringView text, qsizetype i) {
  if (WordCharAt(text, i)) return true;
  if (!IsAcceleratorMark(text, i)) return false;
  qsizetype j = i;
  while (j < text.size() && text[j] == u'_') ++j;
  if (j == i) ++j;
  return WordCharAt(text, j) > 0;
}

WordRun ReadWord(QStringView text, qsizetype i, bool with_rules) {
  WordRun run;
  qsizetype j = i;
  const qsizetype n = text.size();
  // The marks left out of the word, as ranges of the text; the word itself is
  // made once at the end, which keeps a long line's words cheap.
  std::vector<std::pair<qsizetype, qsizetype>> left_out;
  qsizetype removed = 0;
  while (j < n) {
    if (const qsizetype units = WordCharAt(text, j)) {
      if (text[j].isDigit()) run.digit = true;
      j += units;
      continue;
    }
    if (with_rules && IsAcceleratorMark(text, j)) {
      // A mark inside or before a word is left out of it; several, or a "_"
      // after the word, make an identifier. A "&" after the word is no part
      // of it ("Tom & Jerry").
      qsizetype k = j;
      while (k < n && text[k] == u'_') ++k;
      if (k == j) ++k;
      if (WordCharAt(text, k)) {
        if (text[j] == u'_' && k == j + 1 && j > i) run.inner_marks.push_back(j - i - removed);
        run.marks += static_cast<int>(k - j);
        left_out.emplace_back(j, k);
        removed += k - j;
        j = k;
        continue;
      }
      if (text[j] == u'_') {
        run.marks += 2;
        left_out.emplace_back(j, k);
        removed += k - j;
        j = k;
      }
      break;
    }
    const bool joined = j + 1 < n && WordCharBefore(text, j) && WordCharAt(text, j + 1);
    if (joined && (IsJoiner(text[j]) || text[j] == u'.')) {
      if (text[j] == u'.') run.dotted = true;
      ++j;
      continue;
    }
    break;
  }
  run.end = j;
  if (left_out.empty()) {
    run.word = text.sliced(i, j - i).toString();
  } else {
    run.word.reserve(j - i - removed);
    qsizetype from = i;
    for (const auto& [begin, end] : left_out) {
      run.word.append(text.sliced(from, begin - from));
      from = end;
    }
    run.word.append(text.sliced(from, j - from));
  }
  return run;
}

// True when `word` is a name rather than a word of the language: one of its
// parts (between hyphens and apostrophes) holds a capital after its first
// letter (ABI, NaN, GtkWidget, l'ISA), or a part of two letters or more
// around an apostrophe is a word of the source (l'insn, GCC's).
bool IsName(const QString& word, const SourceWords& source) {
  qsizetype part = 0;
  bool apostrophe = false;
  for (qsizetype k = 0; k <= word.size(); ++k) {
    const bool end = k == word.size();
    if (!end && !IsJoiner(word[k])) {
      if (k > part && word[k].isUpper()) return true;
      continue;
    }
    if (!end && word[k] != u'-') apostrophe = true;
    part = k + 1;
  }
  if (!apostrophe) return false;
  part = 0;
  for (qsizetype k = 0; k <= word.size(); ++k) {
    if (k < word.size() && word[k] != u'\'' && word[k] != kRightSingleQuote) continue;
    if (k - part >= 2 && source.Contains(word.sliced(part, k - part))) return true;
    part = k + 1;
  }
  return false;
}

// A word right after a "-" that follows no word character is an option
// name: -Wall, --help.
bool IsOptionName(QStringView text, qsizetype i) {
  return i > 0 && text[i - 1] == u'-' && !WordCharBefore(text, i - 1);
}

// What placeholders, variables, markup and escapes take from `i`; 0 when
// none starts there.
qsizetype SkippedAt(QStringView text, qsizetype i) {
  switch (text[i].unicode()) {
    case u'%':
      return PlaceholderAt(text, i);
    case u'\\':
      return EscapeAt(text, i);
    case u'{':
      return BracesAt(text, i);
    case u'$':
      return VariableAt(text, i);
    case u'<':
      return TagAt(text, i);
    case u'&':
      return EntityAt(text, i);
    default:
      return 0;
  }
}

}  // namespace

SourceWords::SourceWords(QStringView source) { Add(source); }

void SourceWords::Add(QStringView source) {
  // Every run of word characters, whole and split at its joiners, with and
  // without its accelerator mark, so that "-fno-inline" in the source
  // covers "fno-inline", "fno" and "inline" in the translation.
  // A word that starts a sentence in one text and not in the other is still
  // the same name: "Imageset argument" and "l'argument imageset".
  const auto insert = [this](const QString& word) {
    if (word.isEmpty()) return;
    words_.insert(word);
    QString other = word;
    other[0] = word[0].isUpper() ? word[0].toLower() : word[0].toUpper();
    words_.insert(other);
  };
  qsizetype i = 0;
  while (i < source.size()) {
    if (const qsizetype escape = EscapeAt(source, i)) {
      i += escape;
      continue;
    }
    if (!WordStartsAt(source, i)) {
      ++i;
      continue;
    }
    const WordRun run = ReadWord(source, i, true);
    insert(source.sliced(i, run.end - i).toString());
    insert(run.word);
    const WordRun plain = ReadWord(source, i, false);
    if (plain.end > i) insert(source.sliced(i, plain.end - i).toString());
    qsizetype part = 0;
    for (qsizetype k = 0; k <= run.word.size(); ++k) {
      if (k == run.word.size() || IsJoiner(run.word[k]) || run.word[k] == u'.') {
        if (k > part) insert(run.word.sliced(part, k - part));
        part = k + 1;
      }
    }
    i = std::max(run.end, i + 1);
  }
}

std::vector<SpellWord> WordsToCheck(QStringView text, const SourceWords& source) {
  std::vector<SpellWord> words;
  const qsizetype n = text.size();
  qsizetype i = 0;
  bool chunk_start = true;
  qsizetype glued_at = -1;
  QChar glued_letter;
  while (i < n) {
    const QChar c = text[i];
    if (c.isSpace()) {
      ++i;
      chunk_start = true;
      continue;
    }
    if (IsSpaceEscape(text, i)) {
      i += 2;
      chunk_start = true;
      continue;
    }
    if (chunk_start) {
      chunk_start = false;
      const qsizetype end = ChunkEnd(text, i);
      if (IsAddressOrPath(text.sliced(i, end - i))) {
        i = end;
        continue;
      }
    }
    if (const qsizetype skipped = SkippedAt(text, i)) {
      i += skipped;
      // "%reloc" in a text that is no format string reads as %r and "eloc";
      // the source tells.
      if (c == u'%' && IsAsciiLetter(text[i - 1])) {
        glued_at = i;
        glued_letter = text[i - 1];
      }
      continue;
    }
    if (!WordStartsAt(text, i)) {
      ++i;
      continue;
    }
    const WordRun run = ReadWord(text, i, true);
    const bool skip = run.digit || run.dotted || run.marks > 1 || run.word.isEmpty() ||
                      IsOptionName(text, i) || source.Contains(run.word) ||
                      (run.marks > 0 && source.Contains(text.sliced(i, run.end - i).toString())) ||
                      (glued_at == i && source.Contains(glued_letter + run.word)) ||
                      IsName(run.word, source);
    if (!skip) {
      SpellWord word{i, run.end - i, run.word, {}};
      qsizetype from = 0;
      for (const qsizetype at : run.inner_marks) {
        word.parts.append(run.word.sliced(from, at - from));
        from = at;
      }
      if (!word.parts.isEmpty()) word.parts.append(run.word.sliced(from));
      words.push_back(std::move(word));
    }
    i = run.end;
  }
  return words;
}

std::vector<SpellWord> AllWords(QStringView text) {
  std::vector<SpellWord> words;
  qsizetype i = 0;
  while (i < text.size()) {
    if (!WordCharAt(text, i)) {
      ++i;
      continue;
    }
    const WordRun run = ReadWord(text, i, false);
    words.push_back({i, run.end - i, run.word, {}});
    i = run.end;
  }
  return words;
}
