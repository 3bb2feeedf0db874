/*
 * Reads one catalog through a pointer it does not own, beside a table of entry states and a search
 * that both describe that catalog. Opened replaces pointer, codec and states and resets the search
 * in one go, so it has to run whenever another catalog comes into force. After an edit Changed
 * brings one state up to date, and after a charset change Recoded resets the search, whose texts
 * depend on the codec.
 */
#include "4_session/work_loop.h"

#include "2_po_format/po_record.h"
#include "3_catalog/pot_mod.h"

#include <utility>

WorkLoop::WorkLoop(const Catalog& catalog, const CatalogCodec& codec) { Opened(catalog, codec); }

void WorkLoop::Opened(const Catalog& catalog, const CatalogCodec& codec) {
  // The states are read before any member changes, so a throw while reading them leaves the
  // earlier catalog in force.
  Opened(catalog, codec, EntryStates(catalog));
}

void WorkLoop::Opened(const Catalog& catalog, const CatalogCodec& codec, EntryStates states) {
  catalog_ = &catalog;
  codec_ = codec;
  states_ = std::move(states);
  search_.Reset(codec);
}

void WorkLoop::Changed(std::int32_t slot) {
  if (slot >= 0 && slot < states_.size()) states_.Refresh(*catalog_, slot);
}

void WorkLoop::Recoded(const CatalogCodec& codec) {
  codec_ = codec;
  search_.Reset(codec);
}

void WorkLoop::SetFuzzy(Catalog& catalog, std::int32_t slot, bool fuzzy) {
  states_.SetFuzzy(catalog, slot, fuzzy);
}

bool WorkLoop::CanSetFuzzy(std::int32_t slot) const {
  return slot >= 0 && slot < states_.size() && states_.At(slot) != EntryState::kKept;
}

bool WorkLoop::IsFuzzy(std::int32_t slot) const {
  return slot >= 0 && slot < states_.size() && states_.IsFuzzy(*catalog_, slot);
}

std::int32_t WorkLoop::NextNeedingWork(std::int32_t from, bool forward) const {
  return states_.NextNeedingWork(from, forward);
}

std::int32_t WorkLoop::FindNext(const QString& needle, std::int32_t from) const {
  return search_.FindNext(*catalog_, needle, from);
}

int WorkLoop::FormMatching(const QString& needle, std::int32_t slot) const {
  return search_.FormMatching(*catalog_, slot, needle);
}

QString WorkLoop::ContextOf(std::int32_t slot) const {
  const PoRecord& record = catalog_->Record(slot);
  if (!record.has_msgctxt) return QString();
  return codec_.Decode(JoinedPieces(catalog_->PoText, record.msgctxt, std::string_view()));
}

WorkLoop::Notes WorkLoop::NotesOf(std::int32_t slot) const {
  const Catalog& catalog = *catalog_;
  Notes notes;
  // Tested before ContextOf, which throws for a slot that is not listed; here such a slot gives
  // empty notes.
  if (slot < 0 || slot >= catalog.EntryCount() ||
      static_cast<std::size_t>(slot) >= catalog.Layout().listed.size())
    return notes;
  const PoRecord& record = catalog.Record(slot);
  notes.context = ContextOf(slot);
  // One decoding for all the lines: a line of a comment holds no LF.
  std::string joined;
  ForEachNote(catalog.PoText, record.comments,
              [&](std::string_view line) { (joined += line) += '\n'; });
  if (!joined.empty()) {
    // Without the last LF, split adds no empty line at the end: "a\nb\n" would give three lines,
    // "a\nb" gives two. A single empty comment line leaves an empty string, which still splits
    // into one empty line.
    joined.pop_back();
    notes.comments = codec_.Decode(joined).split(QLatin1Char('\n'));
  }
  return notes;
}

std::vector<ValidationProblem> WorkLoop::Validate() const {
  std::vector<ValidationProblem> problems = ValidateText(PotMod::ComposePo(*catalog_));
  for (ValidationProblem& empty : EmptyPluralForms(*catalog_)) problems.push_back(std::move(empty));
  return problems;
}
