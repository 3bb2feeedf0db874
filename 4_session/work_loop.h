#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "4_session/catalog_replace.h"
#include "4_session/catalog_search.h"
#include "4_session/catalog_validation.h"
#include "4_session/editing_session.h"
#include "4_session/entry_state.h"

// The translator's working loop over one editing session: the state of each
// entry and their counts, the way to the next entry needing work, search, the
// fuzzy flag and validation with gettext. It works on the session's catalog;
// after every successful Open of the session, call Opened().
class WorkLoop {
 public:
  explicit WorkLoop(EditingSession& session);

  // Reads the states of the catalog just opened and forgets what search had
  // read of the one before.
  void Opened();

  const EntryStates& States() const { return states_; }
  const StateCounts& Counts() const { return states_.Counts(); }

  // Stores `translation` as EditingSession::Store does. When that changed the
  // translation of a fuzzy entry, the flag goes as well: the translator has
  // dealt with the entry. Both are one step.
  StoreResult Store(const QString& translation);

  // True when entry `slot` is listed and saving would write its flag.
  bool CanSetFuzzy(std::int32_t slot) const;
  // The fuzzy flag of listed entry `slot` as it will be saved; false for any
  // other slot.
  bool IsFuzzy(std::int32_t slot) const;
  // Sets the flag of listed entry `slot` as one step of the session; the next
  // save writes it. Throws std::invalid_argument when
  // CanSetFuzzy is false.
  void SetFuzzy(std::int32_t slot, bool fuzzy);

  // Makes the changes of `plan` (PlanReplaceAll on this session's catalog, as
  // it stands) as one step, and forgets the entry shown, whose text may have
  // changed.
  void ReplaceAll(const ReplacePlan& plan);

  // EditingSession::Undo and Redo, with the states of the entries the step
  // changed read again.
  const CatalogStep* Undo();
  const CatalogStep* Redo();

  // The nearest untranslated or fuzzy entry after (or before) `from`, going
  // round; -1 when there is none.
  std::int32_t NextNeedingWork(std::int32_t from, bool forward) const;
  // The first entry after `from` whose msgid, translation, references or
  // comment lines hold `needle` ignoring case, going round; -1 when none.
  std::int32_t FindNext(const QString& needle, std::int32_t from);
  // The form of plural entry `slot` to show for a match of `needle`
  // (CatalogSearch::FormMatching); -1 when the entry is not plural or the
  // match is in its msgid or elsewhere.
  int FormMatching(const QString& needle, std::int32_t slot) const;

  // The msgctxt of listed entry `slot` (decoded; empty when it has none) and
  // all its comment lines but the reference lines, decoded, in file order;
  // both empty for a slot that is not listed.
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
  const CatalogStep* Refreshed(const CatalogStep* step);

  EditingSession& session_;
  EntryStates states_;
  CatalogSearch search_;
};
