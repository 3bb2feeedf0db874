#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"

// Where each entry of a PO text stands, and what its comment lines say.
// Entries are divided as the reader divides them: the first one begins at the
// first reference line ("#:"), together with the comment lines right above it,
// and every later one at the first non-blank line after a run of blank lines.

// One entry's own lines: from the start of its first line to just past the
// line end of its last non-blank line (or the end of the text).
struct EntryRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The ranges of the entries of `text`, slot by slot, at most `limit` of them;
// empty when `text` has no reference line. Linear in the text's length.
std::vector<EntryRange> EntryRanges(std::string_view text, std::size_t limit = SIZE_MAX);

// One line of a text: its content without the line end, and where the next
// line starts.
struct TextLine {
  std::size_t start = 0;
  std::size_t content_end = 0;
  std::size_t next = 0;
};

// The lines of `text` from `begin` up to `end`, each ended by an LF (a CR
// right before it is not content) or by `end`.
std::vector<TextLine> LinesOf(std::string_view text, std::size_t begin, std::size_t end);

// What an entry's own lines hold beyond msgid and msgstr.
struct EntryLines {
  // Every comment line except the reference lines, trimmed of spaces, in file
  // order: translator ("# "), extracted ("#."), flag ("#,") and previous-msgid
  // ("#|") lines and any other line that begins with "#".
  std::vector<std::string> comments;
  // The msgctxt, its quoted pieces unquoted and joined by CR LF as the msgid
  // is; empty when the entry has none.
  std::string msgctxt;
  bool has_msgctxt = false;
  // The flags of all "#," lines, in order, without the spaces around them.
  std::vector<std::string> flags;
  // True when one of the flags is "fuzzy".
  bool fuzzy = false;
  // True when the entry has a reference line ("#:").
  bool has_reference = false;
};

// Reads the comment lines, msgctxt and flags of the entry that `text` holds
// (the text of its own lines, as EntryRanges gives them). Never fails: what it
// cannot read is left out.
EntryLines ReadEntryLines(std::string_view text);

// The flags of a "#," line given trimmed of spaces, in order: the text after
// "#," split, as gettext splits it, at commas and at white space, empty
// pieces left out.
std::vector<std::string> FlagsOfLine(std::string_view trimmed_line);
