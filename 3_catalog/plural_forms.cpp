#include "3_catalog/plural_forms.h"

#include <algorithm>
#include <stdexcept>

#include "2_po_format/msg_mod.h"
#include "3_catalog/pot_mod.h"

const std::string PluralForms::kEmpty;

PluralEntry PluralEntryOf(std::string_view text, const PoLayout& layout, const PoRecord& record,
                          std::string msgid) {
  PluralEntry entry;
  entry.msgid = std::move(msgid);
  entry.msgid_plural = JoinedPieces(text, record.msgid_plural, "\r\n");
  const PoForm* forms = layout.FormsOf(record);
  for (std::uint16_t f = 0; f < record.form_count; ++f) {
    PluralFormSpan span;
    span.index = forms[f].index;
    span.text = JoinedPieces(text, forms[f].value, "\r\n");
    span.keyword_end = forms[f].keyword_end;
    span.value_end = forms[f].value.end;
    span.crlf = forms[f].crlf;
    entry.read.push_back(std::move(span));
  }
  entry.writable = record.Writable() && record.form_count > 0;
  entry.kept_because = record.form_count == 0 && record.Writable()
                           ? KeptBecause(KeptReason::kNoMsgstr)
                           : KeptBecause(record.kept);
  for (const PluralFormSpan& form : entry.read) {
    if (static_cast<std::size_t>(form.index) >= entry.forms.size())
      entry.forms.resize(static_cast<std::size_t>(form.index) + 1);
    entry.forms[static_cast<std::size_t>(form.index)] = form.text;
  }
  return entry;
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
  return PluralEntryOf(catalog.PoText, layout, layout.RecordOf(0), catalog.MsgIds.at(0));
}

void PluralForms::Read(std::string_view text, const PoLayout& layout, const CatalogTable& msgids,
                       DoubleByte charset) {
  charset_ = charset;
  entries_.clear();
  index_.clear();
  stored_.clear();
  stored_flag_.clear();
  int longest = 0;
  const std::size_t count = layout.listed.size();
  for (std::size_t s = 0; s < count; ++s) {
    const PoRecord& record = layout.RecordOf(s);
    if (!record.plural) continue;
    if (index_.empty()) index_.assign(count, -1);
    index_[s] = static_cast<std::int32_t>(entries_.size());
    entries_.push_back(PluralEntryOf(text, layout, record, std::string(msgids.View(s))));
    longest = std::max(longest, static_cast<int>(entries_.back().forms.size()));
  }
  // The rule matters only to plural entries, and checking it takes a while.
  rule_ = entries_.empty() ? PluralRule() : ReadPluralRule(layout.header, longest);
}

const PluralEntry* PluralForms::Entry(std::int32_t slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= index_.size()) return nullptr;
  const std::int32_t index = index_[static_cast<std::size_t>(slot)];
  return index < 0 ? nullptr : &entries_[static_cast<std::size_t>(index)];
}

int PluralForms::FormCount(std::int32_t slot) const {
  const PluralEntry* entry = Entry(slot);
  if (entry == nullptr) return 0;
  return std::max(rule_.forms, static_cast<int>(entry->forms.size()));
}

const std::string& PluralForms::Form(std::int32_t slot, int form) const {
  if (form < 0 || form >= FormCount(slot))
    throw std::out_of_range("no plural form " + std::to_string(form) + " in slot " +
                            std::to_string(slot));
  const std::vector<std::string>& forms = Entry(slot)->forms;
  return static_cast<std::size_t>(form) < forms.size() ? forms[static_cast<std::size_t>(form)]
                                                       : kEmpty;
}

void PluralForms::Store(std::int32_t slot, int form, const std::string& text) {
  (void)Form(slot, form);
  std::vector<std::string>& forms =
      entries_[static_cast<std::size_t>(index_[static_cast<std::size_t>(slot)])].forms;
  if (static_cast<std::size_t>(form) >= forms.size())
    forms.resize(static_cast<std::size_t>(form) + 1);
  forms[static_cast<std::size_t>(form)] = text;
  const auto s = static_cast<std::size_t>(slot);
  if (stored_flag_.size() <= s) stored_flag_.resize(index_.size());
  if (!stored_flag_[s]) {
    stored_flag_[s] = true;
    stored_.push_back(static_cast<std::uint32_t>(s));
  }
}

bool PluralForms::AllFormsHoldText(std::int32_t slot) const {
  const int count = FormCount(slot);
  if (count == 0) return false;
  for (int form = 0; form < count; ++form)
    if (MsgMod::IsUntranslated(Form(slot, form))) return false;
  return true;
}
