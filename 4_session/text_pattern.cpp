#include "4_session/text_pattern.h"

#include <vector>

namespace {

// A text of pieces joined by CR LF, seen as gettext joins them: the pieces
// one after another, with where each separator stood.
struct JoinedText {
  QString text;
  std::vector<int> breaks;  // positions in `text` before which a CR LF stood
};

JoinedText Join(const QString& pieces) {
  JoinedText joined;
  joined.text.reserve(pieces.size());
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (pieces[i] == u'\r' && i + 1 < pieces.size() && pieces[i + 1] == u'\n') {
      joined.breaks.push_back(static_cast<int>(joined.text.size()));
      ++i;
      continue;
    }
    joined.text.append(pieces[i]);
  }
  return joined;
}

// Position `joined_at` of the joined text in the text as given: after every
// separator that stood before it.
int Unjoin(const JoinedText& joined, int joined_at) {
  int separators = 0;
  for (int at : joined.breaks) {
    if (at > joined_at) break;
    ++separators;
  }
  return joined_at + 2 * separators;
}

int Rejoin(const QString& pieces, int at) {
  int joined = 0;
  for (int i = 0; i < at && i < pieces.size(); ++i) {
    if (pieces[i] == u'\r' && i + 1 < pieces.size() && pieces[i + 1] == u'\n') {
      ++i;
      continue;
    }
    ++joined;
  }
  return joined;
}

}  // namespace

TextPattern::TextPattern(const QString& needle, MatchOptions options) : options_(options) {
  empty_ = needle.isEmpty();
  QString pattern = options.regex ? needle : QRegularExpression::escape(needle);
  // An escape such as \n before a word ends the word before it, as it does
  // in the text gettext reads, though its letter is a word character here.
  if (options.whole_words)
    pattern =
        QStringLiteral("(?:(?<!\\w)|(?<=\\\\[ntrfvab]))(?:") + pattern + QStringLiteral(")(?!\\w)");
  QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
  if (!options.match_case) flags |= QRegularExpression::CaseInsensitiveOption;
  expression_ = QRegularExpression(pattern, flags);
}

QString TextPattern::Error() const {
  return expression_.isValid() ? QString() : expression_.errorString();
}

bool TextPattern::Matches(const QString& text) const {
  int length = 0;
  return IndexIn(text, 0, &length) >= 0;
}

int TextPattern::Count(const QString& text) const {
  int count = 0;
  ReplaceAll(text, QString(), &count);
  return count;
}

int TextPattern::IndexIn(const QString& text, int from, int* length) const {
  *length = 0;
  if (MatchesNothing()) return -1;
  const JoinedText joined = Join(text);
  auto matches = expression_.globalMatch(joined.text, Rejoin(text, from));
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    if (match.capturedLength() == 0) continue;
    const int start = Unjoin(joined, static_cast<int>(match.capturedStart()));
    const int end = Unjoin(joined, static_cast<int>(match.capturedEnd()) - 1) + 1;
    *length = end - start;
    return start;
  }
  return -1;
}

QString TextPattern::Expand(const QRegularExpressionMatch& match,
                            const QString& replacement) const {
  if (!options_.regex) return replacement;
  QString out;
  for (qsizetype i = 0; i < replacement.size(); ++i) {
    const QChar c = replacement[i];
    if (c == u'\\' && i + 1 < replacement.size()) {
      const QChar next = replacement[i + 1];
      if (next.isDigit() && next != u'0') {
        out += match.captured(next.digitValue());
        ++i;
        continue;
      }
      if (next == u'\\') {
        out += u'\\';
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

QString TextPattern::ReplaceAll(const QString& text, const QString& replacement, int* count) const {
  *count = 0;
  if (MatchesNothing()) return text;
  const JoinedText joined = Join(text);
  QString out;
  out.reserve(text.size());
  std::size_t next_break = 0;
  // Copies the joined text's [from, to), putting back the separators there.
  auto copy = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      while (next_break < joined.breaks.size() && joined.breaks[next_break] == i) {
        out += QStringLiteral("\r\n");
        ++next_break;
      }
      out += joined.text[i];
    }
  };
  int done = 0;
  auto matches = expression_.globalMatch(joined.text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    if (match.capturedLength() == 0) continue;
    const int start = static_cast<int>(match.capturedStart());
    const int end = static_cast<int>(match.capturedEnd());
    copy(done, start);
    // A separator right before the match stays; those inside it go.
    while (next_break < joined.breaks.size() && joined.breaks[next_break] == start) {
      out += QStringLiteral("\r\n");
      ++next_break;
    }
    while (next_break < joined.breaks.size() && joined.breaks[next_break] < end) ++next_break;
    out += Expand(match, replacement);
    done = end;
    ++*count;
  }
  copy(done, static_cast<int>(joined.text.size()));
  for (; next_break < joined.breaks.size(); ++next_break) out += QStringLiteral("\r\n");
  return *count == 0 ? text : out;
}

QString TextPattern::ReplacementAt(const QString& text, int start,
                                   const QString& replacement) const {
  if (MatchesNothing()) return replacement;
  const JoinedText joined = Join(text);
  const QRegularExpressionMatch match =
      expression_.match(joined.text, Rejoin(text, start), QRegularExpression::NormalMatch,
                        QRegularExpression::AnchorAtOffsetMatchOption);
  return match.hasMatch() ? Expand(match, replacement) : replacement;
}
