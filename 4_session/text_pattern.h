#pragma once

#include <QRegularExpression>
#include <QString>

// How find and replace match: with none of these set, a piece of text found
// anywhere, ignoring letter case.
struct MatchOptions {
  bool match_case = false;
  bool whole_words = false;  // a match neither begins nor ends inside a word
  bool regex = false;        // the needle is a regular expression (Perl's)
  bool Any() const { return match_case || whole_words || regex; }
};

// A needle to find and replace in the texts the translator sees. Texts of
// several lines hold their quoted pieces joined by CR LF; they are matched as
// gettext joins those pieces, so a phrase whose words stand on two pieces is
// found, and replacing keeps the other line breaks where they were.
class TextPattern {
 public:
  // An invalid regular expression gives a pattern that matches nothing and
  // whose Error() says why.
  TextPattern(const QString& needle, MatchOptions options);

  // True when the needle is empty or an invalid regular expression.
  bool MatchesNothing() const { return empty_ || !expression_.isValid(); }
  // Why the regular expression is invalid; empty when it is valid.
  QString Error() const;

  // True when `text` holds a match (of non-zero length).
  bool Matches(const QString& text) const;
  // The number of matches in `text`; matches do not overlap.
  int Count(const QString& text) const;
  // The first match at or after `from` in `text`: its start, or -1, with its
  // length in `length`. `from` and the result count in `text` as given, CR LF
  // separators included; a match never starts on a separator.
  int IndexIn(const QString& text, int from, int* length) const;

  // `text` with every match replaced by `replacement`, and the number of
  // matches in `count`. With `regex`, \1 to \9 stand for the groups and a
  // doubled backslash for one; otherwise the replacement is taken as it stands. Line
  // breaks inside a replaced match go; all others stay.
  QString ReplaceAll(const QString& text, const QString& replacement, int* count) const;
  // The replacement for the match at `start` in `text` (as IndexIn found it).
  QString ReplacementAt(const QString& text, int start, const QString& replacement) const;

 private:
  QString Expand(const QRegularExpressionMatch& match, const QString& replacement) const;

  QRegularExpression expression_;
  MatchOptions options_;
  bool empty_ = false;
};
