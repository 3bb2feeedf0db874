#include "4_session/catalog_search.h"

#include "2_po_format/po_record.h"

namespace {

// Keeps the fields apart, so that a match never spans two of them.
constexpr char kFieldBreak = '\0';

std::string FoldedNeedle(const QString& needle) { return needle.toCaseFolded().toStdString(); }

bool Holds(const std::string& folded, const std::string& needle) {
  return folded.find(needle) != std::string::npos;
}

}  // namespace

CatalogSearch::CatalogSearch(const CatalogCodec& codec) { Reset(codec); }

void CatalogSearch::Reset(const CatalogCodec& codec) {
  codec_ = codec;
  text_data_ = nullptr;
  text_size_ = 0;
  slots_.clear();
}

std::string CatalogSearch::Fold(const std::string& bytes) const {
  return codec_.Decode(bytes).toCaseFolded().toStdString();
}

const CatalogSearch::Folded& CatalogSearch::FoldedSlot(const Catalog& catalog, std::int32_t slot) {
  if (catalog.PoText.data() != text_data_ || catalog.PoText.size() != text_size_) {
    // Another text: what was read of the old one says nothing of it.
    slots_.assign(catalog.MsgIds.size(), Folded());
    text_data_ = catalog.PoText.data();
    text_size_ = catalog.PoText.size();
  }
  const std::size_t s = static_cast<std::size_t>(slot);
  Folded& folded = slots_.at(s);
  // A plural entry is found by its msgid, its msgid_plural and every form.
  const PluralEntry* plural = catalog.Plurals.Entry(slot);
  std::string plural_msgid;
  std::string plural_forms;
  if (plural != nullptr) {
    plural_msgid = plural->msgid + std::string(1, '\0') + plural->msgid_plural;
    for (int form = 0; form < catalog.Plurals.FormCount(slot); ++form)
      plural_forms += catalog.Plurals.Form(slot, form) + std::string(1, '\0');
  }
  const std::string& msgid = plural ? plural_msgid : catalog.MsgIds.at(s);
  const std::string& translation = plural ? plural_forms : catalog.MsgStrs.at(s);
  const std::uint64_t msgid_print = TextFingerprint(msgid);
  if (!folded.read || folded.msgid != msgid_print) {
    folded.msgid = msgid_print;
    std::string comments;
    if (s < catalog.Layout().listed.size())
      ForEachNote(catalog.PoText, catalog.Record(slot).comments, [&](std::string_view line) {
        comments.append(line);
        comments += '\n';
      });
    // Texts are searched as gettext joins their quoted pieces, so that a
    // phrase split across two pieces is found.
    folded.fixed = Fold(WithoutLineBreaks(msgid)) + kFieldBreak + Fold(catalog.MsgMods.at(s)) +
                   kFieldBreak + Fold(comments);
    folded.read = false;
  }
  const std::uint64_t translation_print = TextFingerprint(translation);
  if (!folded.read || folded.translation != translation_print) {
    folded.translation = translation_print;
    folded.folded_translation = Fold(WithoutLineBreaks(translation));
  }
  folded.read = true;
  return folded;
}

bool CatalogSearch::Matches(const Catalog& catalog, std::int32_t slot, const QString& needle) {
  if (needle.isEmpty()) return false;
  const std::string folded_needle = FoldedNeedle(needle);
  const Folded& folded = FoldedSlot(catalog, slot);
  return Holds(folded.fixed, folded_needle) || Holds(folded.folded_translation, folded_needle);
}

int CatalogSearch::FormMatching(const Catalog& catalog, std::int32_t slot,
                                const QString& needle) const {
  const PluralEntry* plural = catalog.Plurals.Entry(slot);
  if (plural == nullptr || needle.isEmpty()) return -1;
  const std::string folded_needle = FoldedNeedle(needle);
  for (int form = 0; form < catalog.Plurals.FormCount(slot); ++form)
    if (Holds(Fold(catalog.Plurals.Form(slot, form)), folded_needle)) return form;
  if (!Holds(Fold(plural->msgid), folded_needle) &&
      Holds(Fold(plural->msgid_plural), folded_needle))
    return 1;
  return -1;
}

std::int32_t CatalogSearch::FindNext(const Catalog& catalog, const QString& needle,
                                     std::int32_t from) {
  const std::int32_t count = catalog.EntryCount();
  if (needle.isEmpty() || count == 0) return -1;
  const std::string folded_needle = FoldedNeedle(needle);
  if (from < 0 || from >= count) from = count - 1;
  for (std::int32_t step = 1; step <= count; ++step) {
    const std::int32_t slot = (from + step) % count;
    const Folded& folded = FoldedSlot(catalog, slot);
    if (Holds(folded.fixed, folded_needle) || Holds(folded.folded_translation, folded_needle))
      return slot;
  }
  return -1;
}
