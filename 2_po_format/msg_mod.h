#pragma once

#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>

#include "2_po_format/double_byte.h"

// Procedures on message texts: taking quoted PO pieces apart and putting texts
// back into quoted lines, and checking a translation against its msgid. Texts
// are byte strings; a line break inside a text is CR LF.
namespace MsgMod {

// The trimmed `text` less its first and last character, whatever they are:
// "\"Hello\"" gives Hello. Throws std::invalid_argument when the trimmed text
// has fewer than two characters.
std::string StripQuotes(const std::string& text);

// `text` as one or more quoted PO lines: each line break becomes a closing
// quote, `line_end` and an opening quote. A CR LF pair is one line break, and
// so is a lone CR or a lone LF. A double quote that no backslash escapes gets
// a backslash, and a run of an odd number of backslashes at the end of a line
// gets one more, so the quotes always stay balanced; everything else, escapes
// such as \n or \" included, is copied unchanged. "" gives two double quotes.
// In a double-byte `charset` the text is taken character by character, so a
// trail byte 0x5C is no backslash; the text should then be well formed
// (IsWellFormed), as a lone lead byte would take the closing quote with it.
std::string QuoteLines(const std::string& text, std::string_view line_end = "\r\n",
                       DoubleByte charset = DoubleByte::kNone);

// QuoteLines(text, line_end, charset) appended to `out`.
void AppendQuoted(std::string& out, std::string_view text, std::string_view line_end = "\r\n",
                  DoubleByte charset = DoubleByte::kNone);

// True when `piece` is exactly what QuoteLines makes of StripQuotes(piece): a
// double quote, a text without line breaks, unescaped quotes or a dangling
// backslash, and a closing double quote, read character by character in a
// double-byte `charset`. Such a piece survives being read and written back
// unchanged.
bool IsCanonicalQuoted(std::string_view piece, DoubleByte charset = DoubleByte::kNone);

// The number of non-overlapping occurrences of `find` in `text`, taken left to
// right ("aa" occurs twice in "aaaa"). Zero when `find` is empty or longer
// than `text`.
std::int32_t CountOf(const std::string& text, const std::string& find);

// True when `translation` holds no character other than CR and LF: an
// untranslated entry, whatever line breaks its value keeps.
bool IsUntranslated(std::string_view translation);

// Compares a translation with its msgid for the number of line breaks (CR LF),
// backslashes and percent signs, and returns the verdict to show the user:
// " seems working to me " when all three agree, otherwise the finding for
// percent signs, else backslashes, else line breaks.
std::string CheckMsg(const std::string& msgid, const std::string& msgstr);

// CheckMsg on texts as the window shows them, counted by characters: the
// verdicts do not depend on the catalog's charset, so that a trail byte 0x5C
// of a double-byte character is no backslash, and a text the charset cannot
// hold is checked all the same.
std::string CheckMsg(QStringView msgid, QStringView msgstr);

}  // namespace MsgMod
