#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "2_po_format/double_byte.h"
#include "2_po_format/plural_rule.h"
#include "2_po_format/po_layout.h"

// The plural entries of a catalog ("msgid_plural" with "msgstr[0]",
// "msgstr[1]", ...), kept beside the five tables, which hold of such an entry
// only what they hold of any other. Texts are as in the tables: the quoted
// pieces less their quotes, joined by CR LF, escapes as written.

// The most forms an entry may hold and still be written: an index past this
// is taken for damage, not for a language.
inline constexpr int kMaxFormIndex = 99;

// One msgstr[i] line of an entry, with its continuation lines, as read.
struct PluralFormSpan {
  int index = 0;
  std::string text;  // the value as read
  // Just past the "]" of the keyword, and just past the closing quote of the
  // value's last quoted line: the part a changed form replaces.
  std::size_t keyword_end = 0;
  std::size_t value_end = 0;
  bool crlf = false;  // the line end of the msgstr[i] line is CR LF
};

struct PluralEntry {
  // The msgid and msgid_plural, which the tables do not hold as such.
  std::string msgid;
  std::string msgid_plural;
  // The msgstr[i] lines in file order.
  std::vector<PluralFormSpan> read;
  // The current text of each form by index, from 0: the texts as read until
  // the translator stores others. May be longer than `read`, for forms the
  // file lacks.
  std::vector<std::string> forms;
  // Saving may replace forms and add missing ones; otherwise the entry is
  // kept exactly as it stands and `kept_because` says why.
  bool writable = false;
  std::string kept_because;
};

// The plural entry `record` of `text` as PluralForms holds it, its forms
// placed by `layout` and its msgid `msgid`. It is writable when the reader
// kept no reason against it (PoRecord::kept): after its comment lines, an
// optional msgctxt, one msgid, one msgid_plural and the lines msgstr[0],
// msgstr[1], ... in this order, with keywords in lower case and every quoted
// piece of its forms as saving would write it.
PluralEntry PluralEntryOf(std::string_view text, const PoLayout& layout, const PoRecord& record,
                          std::string msgid);

// The first listed entry of `entry_text` read as a catalog and taken as a
// plural entry, quoting read character by character in a double-byte
// `charset`. Throws what ScanPo throws.
PluralEntry ReadPluralEntry(std::string_view entry_text, DoubleByte charset = DoubleByte::kNone);

// A catalog's plural entries and the rule their forms follow.
//
// Reading keeps of each plural entry only where it stands in the text; its
// PluralEntry, with its strings, is made the first time someone asks for it
// (Entry, Form, Store), from the text it was read from: the Catalog's PoText
// for the Catalog's own, else the text given to Read, which must then
// outlive it. IsPlural, FormCount and AllFormsHoldText of an entry not yet
// made make nothing. Looking at an entry may therefore change the object's
// insides: like a CatalogTable, it is not to be used from two threads at once.
// Once that text has changed its size since reading, entries not yet made
// hold empty texts, as a CatalogTable's slots do.
class PluralForms {
 public:
  PluralForms() = default;
  // A copy makes its entries from the same text as the original; the Catalog
  // that holds it gives it its own (see Catalog).
  PluralForms(const PluralForms&) = default;
  PluralForms(PluralForms&&) noexcept = default;
  // Keeps the text this object was pointed at by SetSource. From an object
  // that makes its entries from another text, every entry is made first, so
  // that the forms read are those of the other's text.
  PluralForms& operator=(const PluralForms& other);
  // Takes the other's entries as they are, made or not: the Catalog moving
  // its fields points them at the text that came with them.
  PluralForms& operator=(PluralForms&& other) noexcept;

  // The rule, and the number of forms an entry shows (see FormCount).
  const PluralRule& rule() const { return rule_; }

  // Reads every plural entry among the listed entries of `text`, which
  // `layout` places slot by slot; the header entry's decoded msgstr
  // (PoLayout::header) gives the rule; `charset` is the text's kind of
  // charset, which saving quotes the forms in. The msgids are made from the
  // records, as the MsgIds table makes them. Nothing but `text` is looked at
  // after Read.
  void Read(std::string_view text, const PoLayout& layout, DoubleByte charset = DoubleByte::kNone);
  DoubleByte charset() const { return charset_; }

  // The text the entries are made from in place of the one given to Read.
  // The Catalog that holds this object sets it to its PoText.
  void SetSource(const std::string* source) { source_ = source; }

  // True when `slot` holds a plural entry, without making it.
  bool IsPlural(std::int32_t slot) const { return PlaceOf(slot) != nullptr; }

  // The plural entry at `slot`, or nullptr when the slot holds none. Valid as
  // long as this object.
  const PluralEntry* Entry(std::int32_t slot) const;

  // The number of forms entry `slot` shows: the rule's number of forms, or
  // more when the file holds more; 0 for a slot without a plural entry.
  int FormCount(std::int32_t slot) const;

  // The current text of form `form` of entry `slot`; "" for a form the file
  // lacks and the translator has not filled in. Throws std::out_of_range when
  // the slot holds no plural entry or `form` is outside 0..FormCount-1.
  const std::string& Form(std::int32_t slot, int form) const;

  // Stores `text` as form `form` of entry `slot`, and marks the entry as
  // stored. Throws as Form does.
  void Store(std::int32_t slot, int form, const std::string& text);

  // Calls `each(std::int32_t slot)` once for every entry that Store was called
  // for since Read, in no particular order: the others hold their forms as
  // read, so saving looks at these alone.
  template <typename Each>
  void ForEachStored(Each each) const {
    for (const std::uint32_t slot : stored_) each(static_cast<std::int32_t>(slot));
  }

  // True when Store was called for `slot` since Read: the other entries hold
  // their forms as read.
  bool Stored(std::int32_t slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < stored_flag_.size() &&
           stored_flag_[static_cast<std::size_t>(slot)];
  }

  // True when form `form` of entry `slot` holds a character other than a line
  // break, without making the entry. Throws as Form does.
  bool FormHoldsText(std::int32_t slot, int form) const;

  // True when every form up to FormCount holds a character other than a line
  // break. False for a slot without a plural entry.
  bool AllFormsHoldText(std::int32_t slot) const;

  // The number of slots Read looked at: Entry is nullptr from there on.
  std::int32_t size() const { return static_cast<std::int32_t>(index_.size()); }

 private:
  // Where a plural entry stands in the text read.
  struct Place {
    TextSpan msgid;
    TextSpan msgid_plural;
    // Its forms, forms_[first_form, first_form + form_count).
    std::uint32_t first_form = 0;
    std::uint16_t form_count = 0;
    // One past the highest form index read: the size of PluralEntry::forms
    // as read.
    std::uint16_t width = 0;
    KeptReason kept = KeptReason::kNone;
    // Its PluralEntry in entries_, or -1 while it has none.
    mutable std::int32_t made = -1;
  };

  const Place* PlaceOf(std::int32_t slot) const;
  // The text the places refer to, or nothing when it is no longer the one
  // read.
  std::string_view Text() const;
  PluralEntry& Make(const Place& place) const;
  bool ReadFormHoldsText(std::string_view text, const Place& place, int form) const;

  PluralRule rule_;
  DoubleByte charset_ = DoubleByte::kNone;
  const std::string* source_ = nullptr;
  std::string_view read_text_;
  std::size_t read_size_ = 0;
  // The plural entries in slot order, and for each slot once any plural
  // entry was read, its entry's index there or -1.
  std::vector<Place> places_;
  std::vector<PoForm> forms_;
  std::vector<std::int32_t> index_;
  // The entries made so far; a deque, so that entries given out stay in
  // place.
  mutable std::deque<PluralEntry> entries_;
  // The slots Store was called for, each once.
  std::vector<std::uint32_t> stored_;
  std::vector<bool> stored_flag_;
  static const std::string kEmpty;
};
