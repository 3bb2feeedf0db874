/*
 * Moves translations and fuzzy flags in and out of a catalog, turns before-and-after snapshots
 * into steps, and keeps those steps for undo and redo. A StepBuilder must be told of a slot before
 * it changes; its Finish then reads the same catalog again and keeps what differs. Undoing and
 * redoing here leave the catalog alone: the command on the QUndoStack puts the address of its step
 * into the shared Stack::applied, and the caller gets that pointer and has to apply the step.
 */
#include "4_session/edit_history.h"

#include <QUndoStack>

const std::string& TranslationOf(const Catalog& catalog, std::int32_t slot, int form) {
  if (form >= 0) return catalog.Plurals.Form(slot, form);
  return catalog.MsgStrs.at(static_cast<std::size_t>(slot));
}

void SetTranslation(Catalog& catalog, std::int32_t slot, int form, const std::string& bytes) {
  if (form >= 0)
    catalog.Plurals.Store(slot, form, bytes);
  else
    catalog.MsgStrs.at(static_cast<std::size_t>(slot)) = bytes;
}

void SetToggled(Catalog& catalog, std::int32_t slot, bool toggled) {
  const std::size_t s = static_cast<std::size_t>(slot);
  // Clearing a flag that was never set needs no storage, so FuzzyToggled may stay shorter than
  // MsgIds until a first flag is turned.
  if (!toggled && !catalog.Toggled(slot)) return;
  if (catalog.FuzzyToggled.size() <= s) catalog.FuzzyToggled.resize(catalog.MsgIds.size());
  catalog.FuzzyToggled.at(s) = toggled;
}

void StepBuilder::Note(const Catalog& catalog, std::int32_t slot) {
  const std::size_t s = static_cast<std::size_t>(slot);
  if (slot < 0 || s >= catalog.MsgIds.size())
    throw std::out_of_range("no entry in slot " + std::to_string(slot));
  if (seen_.size() <= s) seen_.resize(catalog.MsgIds.size());
  if (seen_[s]) return;
  seen_[s] = true;
  const int forms = catalog.Plurals.FormCount(slot);
  // With 3 forms this runs for 0, 1 and 2. With none it starts at -1, and as -1 < 0 it runs once,
  // which records the single translation under form -1.
  for (int form = forms > 0 ? 0 : -1; form < forms; ++form) {
    EntryChange change;
    change.slot = slot;
    change.form = form;
    change.before = TranslationOf(catalog, slot, form);
    change.toggled_before = catalog.Toggled(slot);
    noted_.push_back(std::move(change));
  }
}

void StepBuilder::NoteHeader(const Catalog& catalog, const CatalogCodec& codec) {
  if (header_) return;
  // `after` and the second codec only fill the places until Finish reads the real values.
  header_ = HeaderChange{catalog.HeaderEdit, std::nullopt, codec, codec};
}

namespace {

bool SameEdit(const std::optional<Replacement>& a, const std::optional<Replacement>& b) {
  if (!a || !b) return !a && !b;
  return a->begin == b->begin && a->end == b->end && a->bytes == b->bytes;
}

}  // namespace

// Works on copies, so the snapshots stay as noted. An entry changed and then changed back to its
// old text and flag drops out of the step.
CatalogStep StepBuilder::Finish(const Catalog& catalog, const CatalogCodec& codec) const {
  CatalogStep step;
  for (const EntryChange& noted : noted_) {
    EntryChange change = noted;
    change.after = TranslationOf(catalog, change.slot, change.form);
    change.toggled_after = catalog.Toggled(change.slot);
    // A plural entry whose flag turned keeps all its forms in the step, so
    // that the flag goes back with the first of them.
    if (change.after != change.before || change.toggled_after != change.toggled_before)
      step.entries.push_back(std::move(change));
  }
  if (header_) {
    HeaderChange header = *header_;
    header.after = catalog.HeaderEdit;
    header.codec_after = codec;
    if (!SameEdit(header.before, header.after) ||
        header.codec_before.Name() != header.codec_after.Name())
      step.header = std::move(header);
  }
  return step;
}

namespace {

// A step on the stack. Undoing and redoing only say which step it is: the
// session applies it, as only the session knows the catalog in force.
class StepCommand : public QUndoCommand {
 public:
  StepCommand(CatalogStep step, const CatalogStep** applied)
      : step_(std::move(step)), applied_(applied) {}
  void undo() override { *applied_ = &step_; }
  void redo() override {
    // Pushing redoes a command at once; the step was made already.
    if (pushed_) *applied_ = &step_;
    pushed_ = true;
  }

 private:
  CatalogStep step_;
  const CatalogStep** applied_;
  bool pushed_ = false;
};

}  // namespace

struct EditHistory::Stack {
  QUndoStack stack;
  // Each command keeps the address of this member. Stack lives on the heap, so moving an
  // EditHistory leaves that address valid.
  const CatalogStep* applied = nullptr;
};

EditHistory::EditHistory() : stack_(std::make_unique<Stack>()) {}
// Defined here, where Stack is complete, because the unique_ptr must be able to delete it.
EditHistory::~EditHistory() = default;
EditHistory::EditHistory(EditHistory&&) noexcept = default;
EditHistory& EditHistory::operator=(EditHistory&&) noexcept = default;

void EditHistory::Push(CatalogStep step) {
  stack_->stack.push(new StepCommand(std::move(step), &stack_->applied));
}

// The step returned still belongs to its command: the next Push deletes an undone command, and
// Clear deletes them all, so the pointer must not be kept across either.
const CatalogStep* EditHistory::Undo() {
  if (!stack_->stack.canUndo()) return nullptr;
  stack_->applied = nullptr;
  stack_->stack.undo();
  return stack_->applied;
}

const CatalogStep* EditHistory::Redo() {
  if (!stack_->stack.canRedo()) return nullptr;
  stack_->applied = nullptr;
  stack_->stack.redo();
  return stack_->applied;
}

bool EditHistory::CanUndo() const { return stack_->stack.canUndo(); }
bool EditHistory::CanRedo() const { return stack_->stack.canRedo(); }
bool EditHistory::IsClean() const { return stack_->stack.isClean(); }
void EditHistory::SetClean() { stack_->stack.setClean(); }
void EditHistory::Clear() { stack_->stack.clear(); }
