#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "2_po_format/po_record.h"

// What the one reading of a text learnt of its entries, for everything that
// works entry by entry. It describes one text only, which it recognises by
// size and fingerprint.
struct PoLayout {
  // Every entry of the text in file order: the header, obsolete entries and
  // trailing comment lines that no entry follows included.
  std::vector<PoRecord> records;
  // The forms of the plural entries, which each record points into.
  std::vector<PoForm> forms;
  // The record of each listed entry, by slot: every entry but the header, the
  // obsolete ones and lines that hold no keyword at all.
  std::vector<std::uint32_t> listed;
  // The slots whose entry is plural (PoRecord::plural), in order.
  std::vector<std::uint32_t> plural_slots;
  // The header entry's record (the first entry with an empty msgid and no
  // msgctxt, wherever it stands), or -1 when the text has none.
  std::int32_t header_record = -1;
  // How many obsolete entries ("#~ msgid") the text holds.
  std::int32_t obsolete = 0;
  // The header entry's msgstr with its escapes decoded; empty when there is
  // none.
  std::string header;
  // The charset the header entry declares, as written (see DeclaredCharset).
  std::string charset;
  // True once a reading into the catalog succeeded.
  bool read = false;
  // The size and TextChecksum of the text the records describe.
  std::size_t text_size = 0;
  std::uint64_t text_fingerprint = 0;

  // The record of listed entry `slot`. The slot must be listed.
  const PoRecord& RecordOf(std::size_t slot) const { return records[listed[slot]]; }
  // The forms of `record`, in file order.
  const PoForm* FormsOf(const PoRecord& record) const { return forms.data() + record.first_form; }
};

// A 64-bit fingerprint of `text`: two texts that differ in any byte almost
// surely differ in it. Linear in the size, at memory speed.
std::uint64_t TextFingerprint(std::string_view text);

// A 64-bit checksum of a text, given piece by piece, that runs at about the
// speed of a copy of the text from the cache: Add the pieces in order, then
// Finish gives what TextChecksum gives of them joined, so that a pass that
// copies a text can check it on the way. Two texts that differ in any one
// byte always differ in it, and texts that differ otherwise almost surely do.
// Its values are its own: it is no TextFingerprint, and is kept nowhere but in
// memory.
class TextChecksummer {
 public:
  void Add(std::string_view piece);
  // Adds what `later` was given, as if it had been added here: this one must
  // have been given a multiple of 64 bytes, so that pieces of a text can be
  // checked at once on several threads and joined in order.
  void Append(const TextChecksummer& later);
  std::uint64_t Finish() const;

 private:
  // Eight lanes of 64-bit words, each summed, and its sums summed again.
  std::uint64_t sums_[8] = {};
  std::uint64_t sums_of_sums_[8] = {};
  std::uint64_t size_ = 0;
  // The bytes past the last whole block of 64.
  char pending_[64] = {};
  std::size_t pending_size_ = 0;
};

// The TextChecksummer checksum of `text`.
std::uint64_t TextChecksum(std::string_view text);
