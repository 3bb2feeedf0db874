/*
 * Keeps a catalog's plural entries as places in the text read, and builds a PluralEntry only when
 * one is looked at. Read notes the spans of each plural slot and how many forms they reach; Entry,
 * Form and Store then go through Make, which builds the entry once and keeps it. FormHoldsText
 * answers from the text itself while no entry is built. index_ leads from a slot to its place, and
 * the place's `made` to its entry. The text must stay as it was read until the entries are made.
 */
#include "3_catalog/plural_forms.h"

#include <algorithm>
#include <stdexcept>

#include "2_po_format/msg_mod.h"
#include "3_catalog/pot_mod.h"

const std::string PluralForms::kEmpty;

namespace {

// The value's pieces joined as the tables join them; "" for a span the text
// no longer holds.
std::string Joined(std::string_view text, TextSpan value) {
  if (value.end > text.size() || value.begin > value.end) return std::string();
  return JoinedPieces(text, value, "\r\n");
}

// `read` keeps every msgstr line in file order with its positions, while `forms` is addressed by
// plural index and is what Store edits.
PluralEntry MakeEntry(std::string_view text, const PoForm* forms, std::uint16_t form_count,
                      TextSpan msgid_plural, KeptReason kept, std::string msgid) {
  PluralEntry entry;
  entry.msgid = std::move(msgid);
  entry.msgid_plural = Joined(text, msgid_plural);
  entry.read.reserve(form_count);
  for (std::uint16_t f = 0; f < form_count; ++f) {
    PluralFormSpan span;
    span.index = forms[f].index;
    span.text = Joined(text, forms[f].value);
    span.keyword_end = forms[f].keyword_end;
    span.value_end = forms[f].value.end;
    span.crlf = forms[f].crlf;
    entry.read.push_back(std::move(span));
  }
  entry.writable = kept == KeptReason::kNone && form_count > 0;
  // An entry without a msgstr line has nothing to write to, so it gets that reason when the reader
  // gave none of its own.
  entry.kept_because = form_count == 0 && kept == KeptReason::kNone
                           ? KeptBecause(KeptReason::kNoMsgstr)
                           : KeptBecause(kept);
  for (const PluralFormSpan& form : entry.read) {
    // Indexes may skip or repeat: lines for 0 and 2 give three forms with an empty one at 1, and
    // of two lines for the same index the later wins.
    if (static_cast<std::size_t>(form.index) >= entry.forms.size())
      entry.forms.resize(static_cast<std::size_t>(form.index) + 1);
    entry.forms[static_cast<std::size_t>(form.index)] = form.text;
  }
  return entry;
}

}  // namespace

PluralEntry PluralEntryOf(std::string_view text, const PoLayout& layout, const PoRecord& record,
                          std::string msgid) {
  return MakeEntry(text, layout.FormsOf(record), record.form_count, record.msgid_plural,
                   record.kept, std::move(msgid));
}

PluralEntry ReadPluralEntry(std::string_view entry_text, DoubleByte charset) {
  // A header naming the charset makes the reader judge quoting in it.
  std::string text;
  if (charset != DoubleByte::kNone) {
    const char* name = charset == DoubleByte::kShiftJis  ? "SHIFT_JIS"
                       : charset == DoubleByte::kBig5    ? "BIG5"
                       : charset == DoubleByte::kGbk     ? "GBK"
                       : charset == DoubleByte::kGb18030 ? "GB18030"
                                                         : "JOHAB";
    text =
        std::string("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=") + name + "\\n\"\n\n";
  }
  text += entry_text;
  Catalog catalog;
  PotMod::ReadPo(text, catalog);
  const PoLayout& layout = catalog.Layout();
  // The header put in front has no reference line, so it is not a listed entry and slot 0 is the
  // entry passed in.
  return PluralEntryOf(catalog.PoText, layout, layout.RecordOf(0), catalog.MsgIds.at(0));
}

// source_ is not taken over: this object goes on reading from its own text, while entries already
// made come along as strings.
PluralForms& PluralForms::operator=(const PluralForms& other) {
  if (this == &other) return *this;
  const std::string* source = source_;
  // Two objects share a text when they have the same source or, with no source set, when both
  // views start at the same bytes.
  const bool same_text = other.source_ == source_ &&
                         (source_ != nullptr || other.read_text_.data() == read_text_.data());
  // Entries not yet made would be made from this object's text.
  if (!same_text)
    for (const Place& place : other.places_) (void)other.Make(place);
  // Copying has to wait until the entries above are made, since Make changes both other.places_
  // and other.entries_, and the `made` indexes must fit the copied entries_.
  rule_ = other.rule_;
  charset_ = other.charset_;
  read_text_ = other.read_text_;
  read_size_ = other.read_size_;
  places_ = other.places_;
  forms_ = other.forms_;
  index_ = other.index_;
  entries_ = other.entries_;
  stored_ = other.stored_;
  stored_flag_ = other.stored_flag_;
  source_ = source;
  return *this;
}

// Makes no entries and keeps its own source_. Places not yet made are later read from that source,
// so it must hold the same bytes as the other's.
PluralForms& PluralForms::operator=(PluralForms&& other) noexcept {
  if (this == &other) return *this;
  rule_ = std::move(other.rule_);
  charset_ = other.charset_;
  read_text_ = other.read_text_;
  read_size_ = other.read_size_;
  places_ = std::move(other.places_);
  forms_ = std::move(other.forms_);
  index_ = std::move(other.index_);
  entries_ = std::move(other.entries_);
  stored_ = std::move(other.stored_);
  stored_flag_ = std::move(other.stored_flag_);
  return *this;
}

void PluralForms::Read(std::string_view text, const PoLayout& layout, DoubleByte charset) {
  charset_ = charset;
  // Only a view is kept: while no source is set, the caller's bytes must live as long as entries
  // may still be made from them.
  read_text_ = text;
  read_size_ = text.size();
  places_.clear();
  forms_.clear();
  index_.clear();
  entries_.clear();
  stored_.clear();
  stored_flag_.clear();
  forms_.reserve(layout.forms.size());
  int longest = 0;
  const std::size_t count = layout.listed.size();
  for (const std::uint32_t s : layout.plural_slots) {
    const PoRecord& record = layout.RecordOf(s);
    // Sized at the first plural entry, so a catalog without any keeps index_ empty and PlaceOf
    // finds nothing for every slot.
    if (index_.empty()) index_.assign(count, -1);
    index_[s] = static_cast<std::int32_t>(places_.size());
    Place place;
    place.msgid = record.msgid;
    place.msgid_plural = record.msgid_plural;
    place.first_form = static_cast<std::uint32_t>(forms_.size());
    place.form_count = record.form_count;
    place.kept = record.kept;
    const PoForm* forms = layout.FormsOf(record);
    for (std::uint16_t f = 0; f < record.form_count; ++f) {
      // The width is the highest index plus one, not the number of lines: lines for 0 and 3 give
      // 4.
      place.width = std::max<std::uint16_t>(place.width, forms[f].index + 1);
      forms_.push_back(forms[f]);
    }
    places_.push_back(place);
    longest = std::max<int>(longest, place.width);
  }
  // The rule matters only to plural entries, and checking it takes a while.
  rule_ = places_.empty() ? PluralRule() : ReadPluralRule(layout.header, longest);
}

std::string_view PluralForms::Text() const {
  const std::string_view text = source_ != nullptr ? std::string_view(*source_) : read_text_;
  // A text of another size than the one read is treated as empty, so spans that held anything fall
  // outside it and read as "" instead of as wrong bytes.
  return text.size() == read_size_ ? text : std::string_view();
}

const PluralForms::Place* PluralForms::PlaceOf(std::int32_t slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= index_.size()) return nullptr;
  const std::int32_t index = index_[static_cast<std::size_t>(slot)];
  return index < 0 ? nullptr : &places_[static_cast<std::size_t>(index)];
}

PluralEntry& PluralForms::Make(const Place& place) const {
  // `made` is negative until the entry is built, then its index in entries_. Building only once is
  // what keeps the texts Store has put in.
  if (place.made < 0) {
    const std::string_view text = Text();
    entries_.push_back(MakeEntry(text, forms_.data() + place.first_form, place.form_count,
                                 place.msgid_plural, place.kept, Joined(text, place.msgid)));
    place.made = static_cast<std::int32_t>(entries_.size() - 1);
  }
  return entries_[static_cast<std::size_t>(place.made)];
}

const PluralEntry* PluralForms::Entry(std::int32_t slot) const {
  const Place* place = PlaceOf(slot);
  return place == nullptr ? nullptr : &Make(*place);
}

int PluralForms::FormCount(std::int32_t slot) const {
  const Place* place = PlaceOf(slot);
  if (place == nullptr) return 0;
  // The width equals the size `forms` would have once built, so counting builds no entry. With a
  // rule of 3 forms and lines for 0 and 1 only, the count is 3.
  const std::size_t forms =
      place->made < 0 ? place->width : entries_[static_cast<std::size_t>(place->made)].forms.size();
  return std::max(rule_.forms, static_cast<int>(forms));
}

const std::string& PluralForms::Form(std::int32_t slot, int form) const {
  // A slot without a plural entry has a count of 0, so any form throws here and Entry below cannot
  // return null.
  if (form < 0 || form >= FormCount(slot))
    throw std::out_of_range("no plural form " + std::to_string(form) + " in slot " +
                            std::to_string(slot));
  const std::vector<std::string>& forms = Entry(slot)->forms;
  // A form the rule asks for but the entry lacks reads as empty; it is not added until Store
  // writes it.
  return static_cast<std::size_t>(form) < forms.size() ? forms[static_cast<std::size_t>(form)]
                                                       : kEmpty;
}

void PluralForms::Store(std::int32_t slot, int form, const std::string& text) {
  (void)Form(slot, form);
  // The call to Form above has thrown for a bad slot or form before anything changed, so PlaceOf
  // is not null here.
  std::vector<std::string>& forms = Make(*PlaceOf(slot)).forms;
  if (static_cast<std::size_t>(form) >= forms.size())
    forms.resize(static_cast<std::size_t>(form) + 1);
  forms[static_cast<std::size_t>(form)] = text;
  const auto s = static_cast<std::size_t>(slot);
  // The flags are sized at the first store. They keep a slot from entering stored_ twice, however
  // many of its forms are written.
  if (stored_flag_.size() <= s) stored_flag_.resize(index_.size());
  if (!stored_flag_[s]) {
    stored_flag_[s] = true;
    stored_.push_back(static_cast<std::uint32_t>(s));
  }
}

bool PluralForms::ReadFormHoldsText(std::string_view text, const Place& place, int form) const {
  // The form as read is the last line of its index; its text joins its
  // pieces by line breaks, so it holds text when one of its pieces does.
  for (std::uint16_t f = place.form_count; f-- > 0;) {
    const PoForm& read = forms_[place.first_form + f];
    if (read.index != form) continue;
    // A span the text no longer holds counts as empty, matching what Joined gives for it.
    if (read.value.end > text.size() || read.value.begin > read.value.end) return false;
    bool holds = false;
    ForEachPiece(text, read.value, [&](std::string_view piece) {
      holds = holds || !MsgMod::IsUntranslated(PieceText(piece));
    });
    return holds;
  }
  // No line has this index: the rule asks for the form, or the indexes skip it.
  return false;
}

bool PluralForms::FormHoldsText(std::int32_t slot, int form) const {
  if (form < 0 || form >= FormCount(slot))
    throw std::out_of_range("no plural form " + std::to_string(form) + " in slot " +
                            std::to_string(slot));
  const Place& place = *PlaceOf(slot);
  // An entry no one has looked at holds its forms as read.
  if (place.made < 0) return ReadFormHoldsText(Text(), place, form);
  // Once made, the entry may hold stored texts, so its strings decide and not the text as read.
  return !MsgMod::IsUntranslated(Form(slot, form));
}

bool PluralForms::AllFormsHoldText(std::int32_t slot) const {
  const int count = FormCount(slot);
  // Without this test a slot with no plural entry would skip the loop and count as fully
  // translated.
  if (count == 0) return false;
  for (int form = 0; form < count; ++form)
    if (!FormHoldsText(slot, form)) return false;
  return true;
}
