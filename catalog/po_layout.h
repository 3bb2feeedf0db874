#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Where one entry's translation stands in the text it was read from.
struct SlotSpan {
  // Saving may replace this entry's translation. Only a plain entry may: one
  // that the listing shows, that was read to its end, with reference lines of
  // its own, one msgid line at most, exactly one msgstr line, no plural forms,
  // and quoted pieces that read back as they were written.
  bool writable = false;
  // Just past its "msgstr" keyword: the replacement starts here.
  std::size_t keyword_end = 0;
  // Where the replacement stops: the LF that opens the next entry when only
  // blank lines come between, otherwise just past the value's last line end.
  std::size_t replace_end = 0;
};

// What the reader learnt of a text's entries, for the writer.
struct PoLayout {
  // The text the spans describe. They say nothing about any other text.
  std::string source;
  // One span per catalog slot, or none when nothing has been read.
  std::vector<SlotSpan> spans;
};
