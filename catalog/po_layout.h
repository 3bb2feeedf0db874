#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where one listed entry stands in the text it was read from. Positions are
// byte offsets into that text.
struct SlotSpan {
  // The entry's own lines: from the start of its first line (for an entry
  // after the first, the first non-blank line after the blank lines that end
  // the entry before; comment lines before its reference lines belong to it)
  // to just past the line end of its last non-blank line, or the end of the
  // text when that line has none. Every line in [entry_begin, entry_end) is
  // whole, with its line end. For an entry whose reading was cut short, the
  // range ends before the line that cut it. Both are 0 for a slot that is not
  // listed.
  std::size_t entry_begin = 0;
  std::size_t entry_end = 0;
  // The entry was read to its end as an entry of its own: its reading was not
  // cut short, it shares its slot with no other entry, and no line after its
  // values is one that gettext would join to them unseen. Plural entries are
  // written only then.
  bool whole = false;
  // The entry has a msgid_plural line or a msgstr[i] line.
  bool plural = false;

  // Saving may replace this entry's translation. Only a plain entry may: one
  // that the listing shows, that was read to its end, whose reference lines no
  // msgid or msgstr line of its own comes before, with one msgid line at
  // most, exactly one msgstr line, no plural forms, and quoted pieces that
  // read back as they were written. The fields below are set only then.
  bool writable = false;
  // Just past its "msgstr" keyword: a replacement of the value starts here.
  std::size_t keyword_end = 0;
  // Just past the closing quote of the value's last quoted line: the line end
  // after it and everything that follows are never part of the value.
  std::size_t value_end = 0;
  // The line end between quoted lines when the value is rewritten: the one
  // that ends the msgstr line as read, or, when that line is the last of the
  // text and has none, the one that ends the line before it.
  bool crlf = false;
};

// What the reader learnt of a text's entries, for the writer. It describes
// one text only, which it recognises by size and fingerprint.
struct PoLayout {
  // One span per catalog slot.
  std::vector<SlotSpan> spans;
  // True once a reading into the catalog succeeded.
  bool read = false;
  // The header entry's msgstr with its escapes decoded (see HeaderMsgstr),
  // wherever the reader put the entry; empty when there is none.
  std::string header;
  // The charset the header entry declares, as written (see DeclaredCharset).
  std::string charset;
  // The size and TextFingerprint of the text the spans describe.
  std::size_t text_size = 0;
  std::uint64_t text_fingerprint = 0;
};

// A 64-bit fingerprint of `text`: two texts that differ in any byte almost
// surely differ in it. Linear in the size, at memory speed.
std::uint64_t TextFingerprint(std::string_view text);
