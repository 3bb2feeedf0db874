/*
 * Turns the forms stored since reading into edits of the text read, appended to `out`: one per
 * changed form, then at most one insertion per entry for forms the file lacks.
 */
#include "3_catalog/plural_writer.h"

#include <string>

#include "2_po_format/msg_mod.h"

void AddPluralChanges(const PluralForms& forms, std::vector<Replacement>& out) {
  // An entry Store was never called for holds its forms as read.
  forms.ForEachStored([&](std::int32_t slot) {
    const PluralEntry* found = forms.Entry(slot);
    if (found == nullptr || !found->writable || found->read.empty()) return;
    const PluralEntry& entry = *found;
    for (const PluralFormSpan& form : entry.read) {
      const std::string& now = entry.forms[static_cast<std::size_t>(form.index)];
      if (now == form.text) continue;
      Replacement r{form.keyword_end, form.value_end, " "};
      MsgMod::AppendQuoted(r.bytes, now, form.crlf ? "\r\n" : "\n", forms.charset());
      out.push_back(std::move(r));
    }
    // Forms the file lacks, up to the last one filled in.
    std::size_t top = entry.forms.size();
    while (top > entry.read.size() && entry.forms[top - 1].empty()) --top;
    if (top <= entry.read.size()) return;
    const PluralFormSpan& last = entry.read.back();
    const std::string_view eol = last.crlf ? "\r\n" : "\n";
    // An empty range just past the last form's closing quote: nothing is replaced, and each added
    // line starts with the line end instead of ending in one.
    Replacement added{last.value_end, last.value_end, std::string()};
    // A writable entry's indices run from 0 without gaps, so the count read is the first missing
    // index: with 2 read and only form 3 filled in, top is 4 and msgstr[2] is written empty.
    for (std::size_t i = entry.read.size(); i < top; ++i) {
      added.bytes += eol;
      added.bytes += "msgstr[" + std::to_string(i) + "] ";
      MsgMod::AppendQuoted(added.bytes, entry.forms[i], eol, forms.charset());
    }
    out.push_back(std::move(added));
  });
}
