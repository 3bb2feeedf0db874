// The steps of an editing session: undo, redo and the recovery journal.
#include <algorithm>
#include <set>
#include <stdexcept>
#include <tuple>

#include "2_po_format/po_record.h"
#include "3_catalog/header_charset.h"
#include "4_session/editing_session.h"

namespace {

// The header's value as saving would write it, in the file's bytes; nothing
// when the catalog has no header whose value can be found.
std::optional<std::string> HeaderBytes(const Catalog& catalog,
                                       const std::optional<Replacement>& edit) {
  // A pending edit wins over the text read from the file, so the result is what the next save
  // would write.
  if (edit) return edit->bytes;
  const std::optional<HeaderValueSpan> span = FindHeaderValue(catalog);
  if (!span) return std::nullopt;
  return catalog.PoText.substr(span->begin, span->end - span->begin);
}

}  // namespace

void EditingSession::BeginStep() {
  // Only the step from depth 0 to 1 makes a builder; a nested BeginStep just raises the depth, and
  // its notes go to the builder already open.
  if (step_depth_++ == 0) step_.emplace();
}

void EditingSession::NoteEntry(std::int32_t slot) {
  if (!step_) throw std::logic_error("an entry was noted outside a step");
  step_->Note(*catalog_, slot);
}

void EditingSession::NoteHeader() {
  if (!step_) throw std::logic_error("the header was noted outside a step");
  step_->NoteHeader(*catalog_, codec_);
}

void EditingSession::EndStep() {
  // An EndStep with no step open does nothing, and an inner one only lowers the depth: at depth 2
  // it leaves 1 and returns, so the outermost call finishes the step.
  if (step_depth_ == 0 || --step_depth_ > 0) return;
  CatalogStep step = step_->Finish(*catalog_, codec_);
  step_.reset();
  if (step.Empty()) return;
  // Refresh and Journal read the step, so both run before Push, which is handed it by move.
  Refresh(step);
  Journal(step, true);
  history_.Push(std::move(step));
}

void EditingSession::Refresh(const CatalogStep& step) {
  for (const EntryChange& change : step.entries) work_.Changed(change.slot);
  if (step.header) work_.Recoded(codec_);
}

const CatalogStep* EditingSession::Undo() {
  const CatalogStep* step = history_.Undo();
  if (step == nullptr) return nullptr;
  ApplyStep(*step, false);
  // This must follow ApplyStep: for a header change, Journal takes the new value from
  // Catalog::HeaderEdit as it now stands.
  Journal(*step, false);
  // Back where the file stands: nothing left to recover.
  if (!HasUnsavedTranslations()) journal_->Clear(Identity());
  return step;
}

const CatalogStep* EditingSession::Redo() {
  const CatalogStep* step = history_.Redo();
  if (step == nullptr) return nullptr;
  ApplyStep(*step, true);
  Journal(*step, true);
  // Redo can also arrive at the saved state: a step undone after a save and then made again leaves
  // nothing unsaved.
  if (!HasUnsavedTranslations()) journal_->Clear(Identity());
  return step;
}

void EditingSession::ApplyStep(const CatalogStep& step, bool forward) {
  for (const EntryChange& change : step.entries) {
    SetTranslation(*catalog_, change.slot, change.form, forward ? change.after : change.before);
    // The toggle says whether the fuzzy flag differs from the file's; it belongs to the slot, not
    // to a form, so changes to several forms of one entry set the same slot's toggle.
    SetToggled(*catalog_, change.slot, forward ? change.toggled_after : change.toggled_before);
  }
  if (step.header) {
    catalog_->HeaderEdit = forward ? step.header->after : step.header->before;
    codec_ = forward ? step.header->codec_after : step.header->codec_before;
  }
  // Comes after codec_ is set, because Refresh hands codec_ to the working loop when the header
  // changed.
  Refresh(step);
  ClearShown();
}

// Names an entry by msgctxt and msgid rather than by slot, so that a replay can find it even when
// the file's entries have moved. The caller fills in the base, translation and fuzzy flag. A slot
// without a msgid throws std::out_of_range, which Journal catches.
JournalChange EditingSession::JournalKey(std::int32_t slot, int form) const {
  JournalChange key;
  const PoRecord& record = catalog_->Record(slot);
  key.has_context = record.has_msgctxt;
  if (record.has_msgctxt)
    key.msgctxt = JoinedPieces(catalog_->PoText, record.msgctxt, std::string_view());
  key.msgid = catalog_->MsgIds.at(static_cast<std::size_t>(slot));
  key.form = form;
  return key;
}

void EditingSession::Journal(const CatalogStep& step, bool forward) {
  if (!journal_->Active()) return;
  JournalStep record;
  try {
    for (const EntryChange& change : step.entries) {
      // The base is fixed by the first change of each form and left alone later: steps "a" to "b"
      // and "b" to "c" both carry base "a". Going backward, the value being replaced is `after`,
      // so that one is offered as the base.
      JournalChange journaled = JournalKey(change.slot, change.form);
      // The value before the first change since the journal began is what
      // the file holds.
      journaled.base =
          journal_bases_
              .try_emplace({change.slot, change.form}, forward ? change.before : change.after)
              .first->second;
      journaled.translation = forward ? change.after : change.before;
      const bool toggled = forward ? change.toggled_after : change.toggled_before;
      // Journals the flag itself, not the toggle: an entry fuzzy in the file and toggled is
      // written as not fuzzy. The replay turns it back into a toggle against the file it meets.
      journaled.fuzzy = catalog_->Record(change.slot).fuzzy != toggled;
      record.changes.push_back(std::move(journaled));
    }
  } catch (const std::out_of_range&) {
    return;  // a slot without a record cannot be named; nothing to replay
  }
  if (step.header) {
    // The value being replaced is the other side of the step; a side without an edit stands for
    // the header as the file's text has it.
    const std::optional<std::string> was =
        HeaderBytes(*catalog_, forward ? step.header->before : step.header->after);
    const std::optional<std::string> now = HeaderBytes(*catalog_, catalog_->HeaderEdit);
    if (was && now) {
      JournalChange header;  // the entry with an empty msgid and no msgctxt
      if (!header_base_) header_base_ = *was;
      header.base = *header_base_;
      header.translation = *now;
      record.changes.push_back(std::move(header));
    }
  }
  if (!record.changes.empty()) journal_->Record(record);
}

JournalIdentity EditingSession::Identity() const {
  JournalIdentity identity;
  identity.path = catalog_->PoPath;
  // Without a stamp, size and hash keep their initial values and the path alone is filled in.
  if (stamp_) {
    identity.size = static_cast<std::uint64_t>(stamp_->size);
    identity.hash = stamp_->hash;
  }
  return identity;
}

void EditingSession::BeginJournal() {
  history_.Clear();
  // A step left open belongs to the former catalog, whose slots mean nothing in this one. With the
  // depth back at 0, a late EndStep has no effect.
  step_.reset();
  step_depth_ = 0;
  journal_bases_.clear();
  header_base_.reset();
  failure_said_ = false;
  // The earlier session's journal is looked up before a new one is begun for the same path.
  leftover_ = RecoveryJournal::Find(catalog_->PoPath);
  journal_->Begin(Identity());
}

bool EditingSession::LeftoverFileChanged() const {
  if (!leftover_) return false;
  const JournalIdentity now = Identity();
  return leftover_->identity.size != now.size || leftover_->identity.hash != now.hash;
}

namespace {

// Where the journal's records land in the catalog in force: its entries by
// msgctxt and msgid, and what each place held before the replay.
struct ReplayIndex {
  using Key = std::tuple<bool, std::string_view, std::string_view>;
  // Owns the msgctxts that the keys view. It gets its full size before the first key is made,
  // since growing it later would move the strings and leave the views dangling.
  std::vector<std::string> contexts;
  std::map<Key, std::int32_t> by_key;
  std::map<std::pair<std::int32_t, int>, std::string> in_file;
  std::optional<HeaderValueSpan> span;
};

}  // namespace

EditingSession::RestoreCounts EditingSession::RestoreLeftover() {
  RestoreCounts counts;
  if (!leftover_) return counts;
  // Asked before leftover_ is emptied below, because LeftoverFileChanged answers false without it.
  const bool file_changed = LeftoverFileChanged();
  const LeftoverJournal leftover = std::move(*leftover_);
  leftover_.reset();

  // Each place counts once, whatever number of steps changed it.
  std::map<std::pair<std::int32_t, int>, bool> restored;
  // Entries that are not found have no slot to count by, so their own key tells them apart; one
  // changed in three steps is still left out once.
  std::set<std::tuple<bool, std::string, std::string, int>> missing;
  // What became of the header in this part of the replay.
  enum class HeaderReplay { kNotMet, kRestored, kLeftOut } header = HeaderReplay::kNotMet;
  ReplayIndex index;
  CatalogCodec file_codec = codec_;
  // Starts one part of the replay: indexes the catalog now in force and opens a step. It runs
  // again after each merge, as the keys view the msgids of the catalog and the slots may have
  // changed.
  const auto begin = [&] {
    index = ReplayIndex();
    const std::int32_t listed = std::min<std::int32_t>(
        EntryCount(), static_cast<std::int32_t>(catalog_->Layout().listed.size()));
    index.contexts.resize(static_cast<std::size_t>(listed));
    for (std::int32_t slot = 0; slot < listed; ++slot) {
      const PoRecord& record = catalog_->Record(slot);
      std::string& context = index.contexts[static_cast<std::size_t>(slot)];
      if (record.has_msgctxt)
        context = JoinedPieces(catalog_->PoText, record.msgctxt, std::string_view());
      // When two entries share a key, the first slot keeps it.
      index.by_key.try_emplace(ReplayIndex::Key{record.has_msgctxt, context,
                                                catalog_->MsgIds[static_cast<std::size_t>(slot)]},
                               slot);
    }
    index.span = FindHeaderValue(*catalog_);
    file_codec = codec_;
    BeginStep();
    NoteHeader();
  };
  // What a part of the replay came to, before a merge puts other entries in
  // force.
  const auto end = [&] {
    // The step is closed while the catalog it noted is still in force, so its slots still mean the
    // same entries.
    EndStep();
    for (const auto& [place, done] : restored) ++(done ? counts.restored : counts.left_out);
    restored.clear();
    counts.left_out += static_cast<int>(missing.size());
    missing.clear();
    if (header != HeaderReplay::kNotMet)
      ++(header == HeaderReplay::kRestored ? counts.restored : counts.left_out);
    header = HeaderReplay::kNotMet;
  };

  begin();
  for (const JournalStep& step : leftover.steps) {
    if (step.adopted) {
      end();
      // A merge made from the file as it was then would undo what changed
      // in it since; the steps after it then meet the file.
      if (file_changed) {
        ++counts.left_out;
      } else {
        try {
          // When Adopt throws, the catalog stays as it was and the replay goes on with it.
          Adopt(*step.adopted);
        } catch (const std::exception&) {
          ++counts.left_out;
        }
      }
      begin();
      continue;
    }
    for (const JournalChange& change : step.changes) {
      if (!change.has_context && change.msgid.empty() && change.form < 0) {
        const std::string file_value =
            index.span
                ? catalog_->PoText.substr(index.span->begin, index.span->end - index.span->begin)
                : std::string();
        if (!index.span || change.base != file_value) {
          header = HeaderReplay::kLeftOut;
          continue;
        }
        header = HeaderReplay::kRestored;
        // A value equal to the file's needs no edit, so a journaled undo of a header change leaves
        // the header untouched.
        if (change.translation == file_value)
          catalog_->HeaderEdit.reset();
        else
          catalog_->HeaderEdit =
              Replacement{index.span->begin, index.span->end, change.translation};
        // A template's placeholder that the header update replaced.
        const std::string charset = CharsetField(change.translation);
        // The codec changes only when the charset field differs from the file's and names one that
        // can be converted; otherwise the codec this part began with returns, which also covers a
        // header change taken back later.
        std::optional<CatalogCodec> codec;
        if (charset != CharsetField(file_value)) codec = CatalogCodec::ForName(charset);
        codec_ = codec ? *codec : file_codec;
        continue;
      }
      const auto found =
          index.by_key.find(ReplayIndex::Key{change.has_context, change.msgctxt, change.msgid});
      const std::pair<std::int32_t, int> place{found == index.by_key.end() ? -1 : found->second,
                                               change.form};
      // The entry must be one that saving writes, and of the same kind: a change without a form
      // needs an entry that is not plural, and form 2 does not fit an entry that now has two
      // forms.
      const bool fits =
          found != index.by_key.end() && catalog_->SavesSlot(place.first) &&
          (change.form < 0 ? FormCount(place.first) == 0 : change.form < FormCount(place.first));
      if (!fits) {
        if (found == index.by_key.end())
          missing.emplace(change.has_context, change.msgctxt, change.msgid, change.form);
        else
          restored.try_emplace(place, false);
        continue;
      }
      // Keeps the value found when the place is first met, since the replay overwrites the
      // catalog. With "a" in the file, a second step with base "a" would otherwise be compared
      // with the "b" just restored and left out.
      const std::string& file_value =
          index.in_file.try_emplace(place, TranslationOf(*catalog_, place.first, place.second))
              .first->second;
      if (change.base != file_value) {
        restored.try_emplace(place, false);
        continue;
      }
      restored[place] = true;
      // Noted before the change, so that undoing the restore brings back the file's value.
      NoteEntry(place.first);
      SetTranslation(*catalog_, place.first, place.second, change.translation);
      SetToggled(*catalog_, place.first, change.fuzzy != catalog_->Record(place.first).fuzzy);
    }
  }
  end();
  ClearShown();
  return counts;
}

void EditingSession::DiscardLeftover() {
  leftover_.reset();
  RecoveryJournal::Discard(catalog_->PoPath);
}

void EditingSession::EndJournal() { journal_->End(); }

std::string EditingSession::TakeJournalFailure() {
  // A failure is handed out once for each journal; BeginJournal clears the mark.
  if (failure_said_ || journal_->Failure().empty()) return std::string();
  failure_said_ = true;
  return journal_->Failure();
}
