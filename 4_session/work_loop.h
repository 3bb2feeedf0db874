#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "3_catalog/catalog.h"
#include "3_catalog/catalog_codec.h"
#include "4_session/catalog_search.h"
#include "4_session/catalog_validation.h"
#include "4_session/entry_state.h"

// The translator's working loop over the catalog in force of one editing
// session: the state of each entry and their counts, the way to the next entry
// needing work, search, the fuzzy flag as it stands, the notes of an entry and
// validation with gettext. Only the session makes one, and it keeps it up to
// date with every change it makes (Open, a template's merge, every step and
// its undoing), so that what is read here is never stale; nothing here changes
// the catalog. EditingSession::work() gives it.
class WorkLoop {
 public:
  const EntryStates& States() const { return states_; }
  const StateCounts& Counts() const { return states_.Counts(); }

  // True when entry `slot` is listed and saving would write its flag
  // (EditingSession::SetFuzzy may change it).
  bool CanSetFuzzy(std::int32_t slot) const;
  // The fuzzy flag of listed entry `slot` as it will be saved; false for any
  // other slot.
  bool IsFuzzy(std::int32_t slot) const;

  // The nearest untranslated or fuzzy entry after (or before) `from`, going
  // round; -1 when there is none.
  std::int32_t NextNeedingWork(std::int32_t from, bool forward) const;
  // The first entry after `from` whose msgid, translation, references or
  // comment lines hold `needle` ignoring case, going round; -1 when none.
  // What it decodes is kept for the next search, hence no const.
  std::int32_t FindNext(const QString& needle, std::int32_t from) const;
  // The form of plural entry `slot` to show for a match of `needle`
  // (CatalogSearch::FormMatching); -1 when the entry is not plural or the
  // match is in its msgid or elsewhere.
  int FormMatching(const QString& needle, std::int32_t slot) const;

  // The msgctxt of listed entry `slot` as gettext joins its pieces, escapes
  // as written, decoded; "" when it has none. Throws std::out_of_range for a
  // slot that is not listed.
  QString ContextOf(std::int32_t slot) const;
  // The msgctxt of listed entry `slot` (ContextOf) and all its comment lines
  // but the reference lines, decoded, in file order; both empty for a slot
  // that is not listed.
  struct Notes {
    QString context;
    QStringList comments;
  };
  Notes NotesOf(std::int32_t slot) const;

  // Checks the text Save would write now with gettext's msgfmt, and adds every
  // empty form of a plural entry some of whose forms hold text
  // (EmptyPluralForms), which msgfmt lets through. Throws
  // FileError when the text cannot be composed and CheckerError when the
  // checker gives no verdict.
  std::vector<ValidationProblem> Validate() const;

 private:
  friend class EditingSession;

  // Works on `catalog`, which must outlive it or the next Opened, with its
  // texts decoded by `codec`.
  explicit WorkLoop(const Catalog& catalog, const CatalogCodec& codec = CatalogCodec());

  // Reads the states of `catalog`, just put in force, and forgets what search
  // had read of the one before.
  void Opened(const Catalog& catalog, const CatalogCodec& codec);
  // Opened, with the states of `catalog` read already (EntryStates(catalog)).
  void Opened(const Catalog& catalog, const CatalogCodec& codec, EntryStates states);
  // Reads the state of `slot` again after its translation or flag changed;
  // a slot that is not listed has none.
  void Changed(std::int32_t slot);
  // The texts are decoded with `codec` from now on (the header's charset
  // changed).
  void Recoded(const CatalogCodec& codec);
  // Gives listed entry `slot` the flag `fuzzy` in `catalog`, the one in
  // force (EntryStates::SetFuzzy).
  void SetFuzzy(Catalog& catalog, std::int32_t slot, bool fuzzy);

  const Catalog* catalog_;
  CatalogCodec codec_;
  EntryStates states_;
  mutable CatalogSearch search_;
};
