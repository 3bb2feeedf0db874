#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "2_po_format/replacement.h"
#include "3_catalog/catalog.h"
#include "3_catalog/catalog_codec.h"

// What one step made of one entry, or of one form of a plural entry: its
// translation's bytes and whether its fuzzy flag was turned over since the
// file was read (Catalog::Toggled), before and after.
struct EntryChange {
  std::int32_t slot = -1;
  int form = -1;  // -1 for an entry that is not plural
  std::string before;
  std::string after;
  bool toggled_before = false;
  bool toggled_after = false;
};

// What a step made of the header: the value waiting in Catalog::HeaderEdit and
// the charset the texts are shown in, before and after.
struct HeaderChange {
  std::optional<Replacement> before;
  std::optional<Replacement> after;
  CatalogCodec codec_before;
  CatalogCodec codec_after;
};

// One step the translator can undo: a store, a fuzzy toggle, an update of the
// header, or a whole command that changes many entries at once.
struct CatalogStep {
  std::vector<EntryChange> entries;
  std::optional<HeaderChange> header;
  bool Empty() const { return entries.empty() && !header; }
};

// The translation of `slot` (form `form` of a plural entry) as the catalog
// holds it now. Throws std::out_of_range for a slot or form it lacks.
const std::string& TranslationOf(const Catalog& catalog, std::int32_t slot, int form);
// Puts `bytes` in as that translation.
void SetTranslation(Catalog& catalog, std::int32_t slot, int form, const std::string& bytes);
// Sets Catalog::Toggled of `slot`.
void SetToggled(Catalog& catalog, std::int32_t slot, bool toggled);

// Collects one step: Note() every entry before it changes, then Finish()
// reads what each became and keeps those that changed.
class StepBuilder {
 public:
  // Remembers entry `slot` as it is now: every form of a plural entry, or
  // its one translation, and its fuzzy flag. A slot noted twice keeps what
  // it was when first noted. Throws std::out_of_range past the last slot.
  void Note(const Catalog& catalog, std::int32_t slot);
  // Remembers the header and `codec`, the charset texts are shown in, before
  // they change.
  void NoteHeader(const Catalog& catalog, const CatalogCodec& codec);
  // The step: the noted entries that changed, and the header when it or the
  // charset did (`codec` is the charset now).
  CatalogStep Finish(const Catalog& catalog, const CatalogCodec& codec) const;

 private:
  std::vector<EntryChange> noted_;
  std::vector<bool> seen_;
  std::optional<HeaderChange> header_;
};

// The steps made to one catalog, to undo and redo them, on a QUndoStack. It
// only keeps the steps: the session applies what Undo and Redo return.
class EditHistory {
 public:
  EditHistory();
  ~EditHistory();
  EditHistory(EditHistory&&) noexcept;
  EditHistory& operator=(EditHistory&&) noexcept;

  // Adds `step`, already made, as the last one; steps undone are dropped.
  void Push(CatalogStep step);
  // The step to take back, now counted as undone; nullptr when there is none.
  const CatalogStep* Undo();
  // The step to make again, now counted as done; nullptr when there is none.
  const CatalogStep* Redo();
  bool CanUndo() const;
  bool CanRedo() const;

  // True when the steps done are those done when SetClean was last called
  // (or Clear).
  bool IsClean() const;
  void SetClean();
  // Forgets every step; the history is then clean.
  void Clear();

 private:
  struct Stack;
  std::unique_ptr<Stack> stack_;
};
