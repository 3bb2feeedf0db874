#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "2_po_format/po_record.h"

// Writing an entry's fuzzy flag into its own lines the way gettext's
// `msgattrib --set-fuzzy` and `--clear-fuzzy` leave it, touching nothing else.

// Replace the bytes [begin, end) of a text with `text`.
struct TextEdit {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string text;
};

// The edits that give the entry `record` of `text` the fuzzy flag `fuzzy`,
// in text order; none when it has that flag already, or when it has no msgid
// line to put a new flag line before.
// Clearing takes "fuzzy" out of every "#," line that holds it and keeps the
// other flags ("#, fuzzy, c-format" becomes "#, c-format"); a line left
// without flags goes, line end and all. Setting makes "fuzzy" the first flag
// of the entry's "#," line (of its last one, the only one gettext reads when
// there are several), or else adds the line "#, fuzzy" just before
// its first "#|" line, or else before its msgctxt or msgid line, ended as that
// line is (CR LF or LF).
std::vector<TextEdit> FuzzyFlagEdits(std::string_view text, const PoRecord& record, bool fuzzy);
