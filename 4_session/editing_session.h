#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "1_platform/file_error.h"
#include "1_platform/file_stamp.h"
#include "3_catalog/catalog.h"
#include "3_catalog/catalog_codec.h"
#include "4_session/catalog_read.h"
#include "4_session/catalog_replace.h"
#include "4_session/edit_history.h"
#include "4_session/header_update.h"
#include "4_session/recovery_journal.h"
#include "4_session/work_loop.h"

// Open found no file at the path it was given: nothing is there
// (FileFault::kMissing), or a folder, a pipe, a device or a socket is
// (kFolder, kPipe, kDevice, kSocket), or the path cannot be looked at.
class CatalogNotFound : public FileError {
 public:
  explicit CatalogNotFound(const std::string& path, FileFault fault = FileFault::kMissing)
      : FileError(path, "no such file", fault) {}
};

// Save As was to replace an existing file that has since become read-only or
// vanished.
class CannotOverwrite : public FileError {
 public:
  CannotOverwrite(const std::string& path, const std::string& cause, FileFault fault)
      : FileError(path, cause, fault) {}
};

// One entry as a window shows it: texts decoded from the catalog's charset,
// their lines joined by CR LF.
struct ShownEntry {
  int slot = -1;
  // For a plural entry, the form shown and how many there are; -1 and 0
  // for any other entry.
  int form = -1;
  int forms = 0;
  QString msgid;
  QString translation;
  QString comment;
};

// What storing an edited translation came to.
enum class StoreResult {
  kStored,   // in the catalog, and the next save writes it
  kKept,     // in the catalog, but saving keeps the entry as it stands in
             // the file (plural forms, an entry sharing its place, ...)
  kRefused,  // not stored: the charset cannot hold the text
  kNoEntry,  // nothing stored: no entry is shown
};

// What storing came to, and whether the catalog now holds another text for
// the entry (the form shown) than before.
struct StoreOutcome {
  StoreResult result = StoreResult::kNoEntry;
  bool changed = false;
};

// The translator's work on one catalog, without any window: the catalog in
// force, the charset its texts are shown in, the entry last shown and what
// has been stored but not yet saved. The windows show what it gives and ask
// the translator what it asks; every rule of opening, showing, storing and
// saving lives here.
//
// Texts given and returned hold their lines joined by CR LF. It is the one
// door to the catalog in force: every change goes through it, and it keeps
// its working loop (work(): entry states, counts, search, validation) up to
// date by itself, so that no caller has a step to remember after Open, a
// template's merge, a store, an undo or a Replace All.
class EditingSession {
 public:
  // `charset_setting` is the translator's Charset setting: the catalogs'
  // charset when their header names none that can be converted.
  explicit EditingSession(std::string charset_setting = std::string());

  // The catalog in force: an empty one until the first successful Open. It
  // changes only through this session.
  const Catalog& catalog() const { return *catalog_; }
  // The charset the catalog's texts are shown and stored in.
  const CatalogCodec& codec() const { return codec_; }
  // The working loop over the catalog in force, up to date with every change
  // made through this session.
  const WorkLoop& work() const { return work_; }

  // Opening.

  // Reads the file at `path` into a second catalog and puts it in force only
  // when reading succeeded, choosing its charset; nothing is then shown and
  // nothing is unsaved. Throws CatalogNotFound when no regular file is there,
  // decided before anything is opened: the catalog stays, and when nothing at
  // all is there PoPath names the missing file from then on, so that a Save
  // fails rather than writing elsewhere; for a folder, a pipe or a device it
  // stays as it was. Throws whatever PotMod::LoadPo throws when the file
  // cannot be read as a catalog; the catalog in force, PoPath included, then
  // stays exactly as it was. When `read` was given `path` and its reading
  // succeeded, what it read is put in force instead of reading the file
  // again.
  void Open(const std::string& path, CatalogRead* read = nullptr);

  // Puts `text`, a new text for the current file such as an update from a
  // template, in force as the catalog read from it, choosing its charset
  // anew. The file on disk is untouched and the whole catalog counts as
  // unsaved; PoPath, and what Save checks of the file on disk, stay. Throws
  // whatever PotMod::ReadPo throws; the catalog in force then stays exactly
  // as it was.
  void Adopt(std::string text);

  // The number of entries to list (Catalog::EntryCount).
  int EntryCount() const { return catalog_->EntryCount(); }
  // The reference lines of `slot`, decoded, for the list. Throws
  // std::out_of_range past the last slot.
  QString ModuleText(int slot) const;
  // True when listed entry `slot` has a msgctxt, and that msgctxt as gettext
  // joins its pieces, escapes as written, decoded; "" when it has none.
  // Throw std::out_of_range for a slot that is not listed.
  bool HasContext(int slot) const;
  QString ContextOf(int slot) const;
  // The first line of the source text of `slot` as the source box shows it:
  // its msgid up to the first line break (CR LF), the empty first piece of a
  // msgid written as "" and continuation lines passed over. Throws
  // std::out_of_range for a slot that is not listed.
  QString FirstSourceLine(int slot) const;
  // How many obsolete entries ("#~") the catalog holds; they are not listed
  // and saved exactly as they stand.
  std::int32_t ObsoleteCount() const { return catalog_->ObsoleteCount(); }
  // Why saving keeps entry `slot` exactly as it stands, in a few words to
  // follow "as "; empty when saving writes it or the slot is not listed.
  QString KeptBecause(int slot) const;

  // Showing and storing.

  // Shows entry `slot`: returns its texts and remembers them as what the
  // window now shows, to tell an edit from none later. Throws
  // std::out_of_range past the last slot.
  ShownEntry Show(int slot);
  // Forgets the entry shown, as when the window clears its boxes.
  void ClearShown();
  // The entry last shown, or nothing.
  std::optional<int> ShownSlot() const { return shown_slot_; }

  // Plural entries. Their forms are shown and stored one at a time; the
  // source text shown with form 0 is the msgid, with every other form the
  // msgid_plural.

  // The number of forms entry `slot` shows; 0 when it is not plural.
  int FormCount(int slot) const { return catalog_->Plurals.FormCount(slot); }
  // The tab label of form `form`: the numbers that select it
  // ("1, 21, 31, 41, 51…"), "unused", or empty when the header gives no
  // valid rule and the numbers are not known.
  QString FormLabel(int form) const;
  // What to tell the translator after Open when the header gives no valid
  // plural rule and the catalog has plural entries; empty otherwise.
  QString PluralRuleStatus() const;
  // What to tell the translator after Open when the header's charset does not
  // keep the PO syntax (KeepsPoSyntax), so that every entry is kept as it
  // stands: "The charset UTF-16 cannot be edited here: the catalog is
  // read-only."; empty otherwise.
  QString CharsetStatus() const;
  // Shows form `form` of plural entry `slot` as Show does; Show(slot) shows
  // form 0. Throws std::out_of_range when the entry has no such form.
  ShownEntry ShowForm(int slot, int form);
  // The form last shown, or nothing when no plural entry is shown.
  std::optional<int> ShownForm() const { return shown_form_; }

  // True when `translation`, the text now in the translation box, differs
  // from what was last shown there: an edit that storing would keep and
  // showing another entry would drop. False when no entry is shown.
  bool HasUnstoredEdit(const QString& translation) const;

  // Stores `translation` as the shown entry's translation. An unedited
  // translation keeps the very bytes it was read with; an unedited copy of
  // the msgid takes the msgid's bytes; any other text is encoded in the
  // catalog's charset, and refused when the charset cannot hold it or when it
  // holds a replacement character standing for bytes that did not decode
  // (storing it would overwrite those bytes for good), or a NUL, where
  // gettext would end the string. After kStored and
  // kKept the text counts as shown. When the store changed the translation
  // of a fuzzy entry, the flag goes as well, in the same step: the
  // translator has dealt with the entry.
  StoreOutcome Store(const QString& translation);

  // Sets the fuzzy flag of listed entry `slot` as one step; the next save
  // writes it. Throws std::invalid_argument when WorkLoop::CanSetFuzzy is
  // false.
  void SetFuzzy(std::int32_t slot, bool fuzzy);

  // Makes the changes of `plan` (PlanReplaceAll on this session's catalog, as
  // it stands) as one step, and forgets the entry shown, whose text may have
  // changed.
  void ReplaceAll(const ReplacePlan& plan);

  // Check Message: MsgMod::CheckMsg of the source text shown against
  // `translation`, the text in the translation box, by characters; the
  // verdict to show. A text the charset could not store is checked too.
  QString CheckShown(const QString& translation) const;

  // True when saving would write something the file does not hold: a step
  // made since the last successful Open, Save or Save As and not undone, or
  // a change made beside the steps (Adopt, MarkUnsaved).
  bool HasUnsavedTranslations() const { return unsaved_ || !history_.IsClean(); }
  // Counts a change made beside the steps as unsaved, until the next
  // successful Open, Save or Save As; undoing never takes it back.
  void MarkUnsaved() { unsaved_ = true; }

  // Steps: the changes the translator can undo, each journaled for recovery
  // before it returns.

  // Begins a step. Every command that changes stored translations, fuzzy
  // flags or the header makes one: call NoteEntry (or NoteHeader) before each
  // change, and EndStep once all are made, so that a whole Replace All or
  // Pre-translate is undone at once. Steps may nest; only the outermost one
  // counts. Store and UpdateHeader make their own.
  void BeginStep();
  // Remembers entry `slot` (every form of a plural one, and its fuzzy flag)
  // before the open step changes it. Throws std::out_of_range past the last
  // slot, std::logic_error outside a step.
  void NoteEntry(std::int32_t slot);
  // Remembers the header's edit and the charset before the open step changes
  // them. Throws std::logic_error outside a step.
  void NoteHeader();
  // Ends the step begun last. The outermost EndStep adds the step to the
  // history, when anything noted changed, appends it to the recovery
  // journal and reads the states of its entries again; steps undone are
  // then dropped. Never throws for the journal: a
  // journal that cannot be written is turned off (JournalFailure).
  void EndStep();

  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  // Takes back the last step, or makes again the last one undone: puts the
  // translations, fuzzy flags, header and charset it changed back as they
  // were before it (or after it), journals that, reads the states of its
  // entries again, and forgets the entry shown, whose texts may have changed.
  // Returns the step, to select its entry and refresh what shows its entries;
  // nullptr when there is none.
  const CatalogStep* Undo();
  const CatalogStep* Redo();

  // Recovery.

  // The journal an earlier session left for the file just opened: steps
  // stored there and never saved. Nothing when there is none.
  const std::optional<LeftoverJournal>& Leftover() const { return leftover_; }
  // True when the file on disk is no longer the one the leftover journal
  // began with.
  bool LeftoverFileChanged() const;
  struct RestoreCounts {
    int restored = 0;  // entries (forms) and header put back
    int left_out = 0;  // changed in the file since, so left as the file has them
  };
  // Replays the leftover journal as one step of stored, unsaved translations
  // (the header's edit included), leaving out every entry whose translation
  // in the file is no longer what the journal began with, and every entry the
  // file no longer has. The leftover is then forgotten.
  RestoreCounts RestoreLeftover();
  // Deletes the leftover journal unread.
  void DiscardLeftover();
  // Deletes the journal of the file in force, as when the translator quits
  // without saving.
  void EndJournal();
  // Why the journal was turned off, once: empty when it is working or when
  // this was already returned.
  std::string TakeJournalFailure();

  // Update Header.

  // The language whose rule from gettext's table Update Header may add, as
  // the header has no valid Plural-Forms (LanguageLackingPluralRule); "" when
  // there is nothing to offer.
  std::string LanguageLackingPluralRule() const;
  // Writes `settings` and `now` into the header as PlanHeaderUpdate says,
  // with the rule of `plural_language` from gettext's table when that is not
  // empty, and returns what it did. When a field changed, the header's new
  // value waits in Catalog::HeaderEdit for the next save and counts as
  // unsaved; when the placeholder "CHARSET" gave way to a charset, texts are
  // shown and stored in it from then on. Never throws.
  HeaderUpdate UpdateHeader(const HeaderSettings& settings, const QDateTime& now,
                            const std::string& plural_language = std::string());

  // Saving.

  // The checks Save makes before it writes anything: throws FileError when
  // nothing can be composed (no catalog has been read, or its text cannot be
  // written back), when the current file is missing, or when it is read-only
  // by its permission bits.
  void CheckSave() const;
  // True when the current file no longer holds what the editor last read or
  // wrote there: someone else has changed it. False before any Open.
  bool ChangedOnDisk() const;
  // Makes the checks of CheckSave and then replaces the current file with
  // the catalog in one step; nothing is then unsaved. Throws FileError, the
  // file on disk then unchanged.
  void Save();
  // File > Save: Save, with the catalog's text composed once for the checks,
  // the write and the stamp, which is taken from the bytes written. When the
  // file has changed on disk since it was read or written, asks
  // `may_overwrite` first, and writes nothing unless it says yes. Returns
  // false when nothing was written because of that answer. The text written
  // is moved into `written` when given, for the check of the saved file.
  bool Save(const std::function<bool()>& may_overwrite, std::string* written = nullptr);

  // True when Save As to `path` would replace an existing file, which the
  // translator is asked about first.
  bool WouldReplace(const std::string& path) const;
  // Writes the catalog to `path` and makes it the current file; nothing is
  // then unsaved. Only once the file is written does PoPath name `path`: a
  // failure leaves the current file as it was. With `replacing` (the
  // translator agreed to replace a file that was there), throws
  // CannotOverwrite when that file has since vanished or is read-only.
  // Throws FileError when composing or writing fails.
  void SaveAs(const std::string& path, bool replacing, std::string* written = nullptr);

 private:
  // What Save and Save As do once the text is composed and checked.
  void Write(const std::string& path, std::string text, std::string* written);
  // After a write of the current file: the history clean, the journal empty.
  void Saved();
  // Puts the before (or after) values of `step` into the catalog.
  void ApplyStep(const CatalogStep& step, bool forward);
  // Reads again the states of the entries `step` changed, and the charset
  // when it changed the header.
  void Refresh(const CatalogStep& step);
  // Appends to the journal the values `step` has left (before or after).
  void Journal(const CatalogStep& step, bool forward);
  JournalChange JournalKey(std::int32_t slot, int form) const;
  JournalIdentity Identity() const;
  // Starts the history and journal of the file in force.
  void BeginJournal();

  EditHistory history_;
  std::optional<StepBuilder> step_;
  int step_depth_ = 0;
  // The journal's records hold what each entry was when it began.
  std::unique_ptr<RecoveryJournal> journal_ = std::make_unique<RecoveryJournal>();
  std::map<std::pair<std::int32_t, int>, std::string> journal_bases_;
  std::optional<std::string> header_base_;
  std::optional<LeftoverJournal> leftover_;
  bool failure_said_ = false;

  std::unique_ptr<Catalog> catalog_;
  std::string charset_setting_;
  CatalogCodec codec_;
  // Holds the address of *catalog_, which a move of the session keeps.
  WorkLoop work_{*catalog_, codec_};
  // The current file as last read or written, to notice changes by others.
  std::optional<FileStamp> stamp_;
  bool unsaved_ = false;

  StoreOutcome StoreText(const QString& translation);
  // The bytes of the source text shown; the value a store replaces, and
  // whether `bytes` differ from it.
  const std::string& ShownSource() const;
  bool StoreShown(const std::string& bytes);

  // What the window shows of the entry last shown, and whether its bytes
  // decoded without loss.
  std::optional<int> shown_slot_;
  std::optional<int> shown_form_;
  QString shown_msgid_;
  bool msgid_clean_ = true;
  QString shown_translation_;
  bool translation_clean_ = true;
};
