#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "2_po_format/double_byte.h"

// The fields of a catalog's header ("Last-Translator: Name <mail>\n"), as
// the quoted pieces of the header entry's msgstr hold them, and their
// rewriting in place: a field that changes is rewritten where it stands, one
// that is missing is added as a quoted line of its own, and every other byte
// of the value stays as it was.

// One field to write. `value` is the text the field is to read as, without
// escapes ("Ahmad <a@b.c>").
struct HeaderFieldEdit {
  std::string name;
  std::string value;
  // Added when the header lacks the field; a present one is left as it is.
  bool only_when_missing = false;
};

// What RewriteHeaderFields made of a header.
struct RewrittenHeader {
  // Why the value cannot be rewritten safely ("a line between its quoted
  // pieces that is not a quoted piece"); empty when it could. `value` is
  // then the value as given, and nothing else is set.
  std::string refused;
  // The new value.
  std::string value;
  // The names of the fields written (replaced or added), in the order of
  // the edits; a field that already read as its edit asks is not among them.
  std::vector<std::string> written;
  // Each edit that could not be written, as "Name: why"; its field is left
  // as it stands.
  std::vector<std::string> skipped;
};

// Rewrites the fields of `value`, the header entry's msgstr from just past
// its "msgstr" keyword to just past the closing quote of its last quoted
// piece, as it stands in the file. `line_end` ("\n" or "\r\n") ends the lines
// it adds. Each field line whose name (the text before its first ':', letter
// case kept) is an edit's gets the text "Name: value": a line within one
// quoted piece is replaced within it; a line split across pieces becomes one
// piece, the pieces' other lines kept in pieces of their own. A field that no
// line holds gets a new line "\"Name: value\\n\"" after the last piece, with
// that piece's indentation; when the header's last line lacks its "\n", one
// is added to it first. In a double-byte `charset` an edit whose value holds
// a backslash byte is skipped, as the header is read byte by byte before its
// charset is known and a trail byte 0x5C could not be told from an escape.
// An edit whose value holds a line break or another control character but a
// tab is skipped too. Never throws.
RewrittenHeader RewriteHeaderFields(std::string_view value, std::string_view line_end,
                                    const std::vector<HeaderFieldEdit>& edits,
                                    DoubleByte charset = DoubleByte::kNone);

// The value of the first line of `header` (a header entry's msgstr, its
// escapes decoded) that holds the field `name`, from after its ':' and the
// spaces there to the end of the line; nothing when no line does.
std::optional<std::string> HeaderField(std::string_view header, std::string_view name);

// `value` as the rest of `header`'s field lines hold it in decoded form: the
// decoded text of a rewritten value, for checking. Nothing when `value` is not
// a run of quoted pieces separated by white space and line ends.
std::optional<std::string> DecodeHeaderValue(std::string_view value);
