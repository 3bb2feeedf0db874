#include "4_session/work_loop.h"

#include <algorithm>

#include "2_po_format/po_record.h"
#include "3_catalog/pot_mod.h"

namespace {

// What the translator has written for entry `slot`: its translation, or every
// form of a plural entry.
std::string WrittenFor(const Catalog& catalog, std::int32_t slot) {
  const int forms = catalog.Plurals.FormCount(slot);
  if (forms == 0) return catalog.MsgStrs.at(static_cast<std::size_t>(slot));
  std::string all;
  for (int form = 0; form < forms; ++form) {
    all += catalog.Plurals.Form(slot, form);
    all += '\0';
  }
  return all;
}

}  // namespace

WorkLoop::WorkLoop(EditingSession& session) : session_(session) { Opened(); }

void WorkLoop::Opened() {
  const Catalog& catalog = session_.catalog();
  states_ = EntryStates(catalog);
  search_.Reset(session_.codec());
}

StoreResult WorkLoop::Store(const QString& translation) {
  const std::optional<int> slot = session_.ShownSlot();
  if (!slot || *slot >= states_.size()) return session_.Store(translation);
  const std::string before = WrittenFor(session_.catalog(), *slot);
  // The flag that goes with the store is undone with it.
  session_.BeginStep();
  StoreResult result = StoreResult::kNoEntry;
  try {
    if (session_.catalog().SavesSlot(*slot)) session_.NoteEntry(*slot);
    result = session_.Store(translation);
    Catalog& catalog = session_.catalog();
    if (result == StoreResult::kStored && WrittenFor(catalog, *slot) != before &&
        states_.IsFuzzy(catalog, *slot))
      states_.SetFuzzy(catalog, *slot, false);
  } catch (...) {
    session_.EndStep();
    throw;
  }
  session_.EndStep();
  states_.Refresh(session_.catalog(), *slot);
  return result;
}

bool WorkLoop::CanSetFuzzy(std::int32_t slot) const {
  return slot >= 0 && slot < states_.size() && states_.At(slot) != EntryState::kKept;
}

bool WorkLoop::IsFuzzy(std::int32_t slot) const {
  return slot >= 0 && slot < states_.size() && states_.IsFuzzy(session_.catalog(), slot);
}

void WorkLoop::SetFuzzy(std::int32_t slot, bool fuzzy) {
  if (!CanSetFuzzy(slot))
    throw std::invalid_argument("the fuzzy flag of entry " + std::to_string(slot) +
                                " cannot be saved");
  if (fuzzy == IsFuzzy(slot)) return;
  session_.BeginStep();
  session_.NoteEntry(slot);
  states_.SetFuzzy(session_.catalog(), slot, fuzzy);
  session_.EndStep();
}

void WorkLoop::ReplaceAll(const ReplacePlan& plan) {
  if (plan.changes.empty()) return;
  Catalog& catalog = session_.catalog();
  session_.BeginStep();
  for (const PlannedReplacement& change : plan.changes) {
    session_.NoteEntry(change.slot);
    SetTranslation(catalog, change.slot, change.form, change.bytes);
  }
  session_.EndStep();
  for (const PlannedReplacement& change : plan.changes)
    if (change.slot < states_.size()) states_.Refresh(catalog, change.slot);
  session_.ClearShown();
}

const CatalogStep* WorkLoop::Undo() { return Refreshed(session_.Undo()); }

const CatalogStep* WorkLoop::Redo() { return Refreshed(session_.Redo()); }

const CatalogStep* WorkLoop::Refreshed(const CatalogStep* step) {
  if (step == nullptr) return step;
  for (const EntryChange& change : step->entries)
    if (change.slot < states_.size()) states_.Refresh(session_.catalog(), change.slot);
  // The charset may have changed with the header.
  if (step->header) search_.Reset(session_.codec());
  return step;
}

std::int32_t WorkLoop::NextNeedingWork(std::int32_t from, bool forward) const {
  return states_.NextNeedingWork(from, forward);
}

std::int32_t WorkLoop::FindNext(const QString& needle, std::int32_t from) {
  return search_.FindNext(session_.catalog(), needle, from);
}

int WorkLoop::FormMatching(const QString& needle, std::int32_t slot) const {
  return search_.FormMatching(session_.catalog(), slot, needle);
}

WorkLoop::Notes WorkLoop::NotesOf(std::int32_t slot) const {
  const Catalog& catalog = session_.catalog();
  Notes notes;
  if (slot < 0 || slot >= catalog.EntryCount() ||
      static_cast<std::size_t>(slot) >= catalog.Layout().listed.size())
    return notes;
  const PoRecord& record = catalog.Record(slot);
  notes.context = session_.ContextOf(slot);
  // One decoding for all the lines: a line of a comment holds no LF.
  std::string joined;
  ForEachNote(catalog.PoText, record.comments,
              [&](std::string_view line) { (joined += line) += '\n'; });
  if (!joined.empty()) {
    joined.pop_back();
    notes.comments = session_.codec().Decode(joined).split(QLatin1Char('\n'));
  }
  return notes;
}

std::vector<ValidationProblem> WorkLoop::Validate() const {
  std::vector<ValidationProblem> problems = ValidateText(PotMod::ComposePo(session_.catalog()));
  for (ValidationProblem& empty : EmptyPluralForms(session_.catalog()))
    problems.push_back(std::move(empty));
  return problems;
}
