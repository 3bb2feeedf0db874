/*
 * Holds the catalog being edited and carries a translation from the editor's text to the catalog's
 * bytes and on to the file. Show or ShowForm decodes an entry and remembers what was shown; Store
 * compares the edited text with that, encodes it and writes it into the catalog. Changes that can
 * be undone run between BeginStep and EndStep, with the entry or header noted before it is
 * touched. Saving composes the whole text first, then checks the target, writes it and resets the
 * clean state, the stamp and the journal.
 */
#include "4_session/editing_session.h"

#include <stdexcept>
#include <tuple>

#include "1_platform/text_file_service.h"
#include "2_po_format/msg_mod.h"
#include "2_po_format/plural_table.h"
#include "2_po_format/po_record.h"
#include "3_catalog/charset_syntax.h"
#include "3_catalog/header_charset.h"
#include "3_catalog/pot_mod.h"

// Starts with an empty catalog, so that catalog_ can be dereferenced before a first Open.
EditingSession::EditingSession(std::string charset_setting)
    : catalog_(std::make_unique<Catalog>()), charset_setting_(std::move(charset_setting)) {}

void EditingSession::Open(const std::string& path, CatalogRead* read) {
  std::optional<CatalogRead::Result> taken;
  // A read made for another path is left alone, and the file is then read here instead.
  if (read != nullptr && read->path() == path) taken = read->Take();
  if (!taken) {
    const FileFault not_a_file = FileSystemObject().WhyNotAFile(path);
    if (not_a_file == FileFault::kMissing) {
      // A missing file still becomes the current path, while the contents of the catalog in force
      // stay as they were.
      catalog_->PoPath = path;
      throw CatalogNotFound(path);
    }
    if (not_a_file != FileFault::kUnknown) throw CatalogNotFound(path, not_a_file);
    // The catalog in force stays whole until the new one has been read.
    taken = CatalogRead::ReadNow(path);
  }
  catalog_ = std::move(taken->catalog);
  // The codec is chosen from the new catalog, so this must follow the move above and come before
  // work_ is given both.
  codec_ = CatalogCodec::ForCatalog(*catalog_, charset_setting_);
  stamp_ = std::move(taken->stamp);
  unsaved_ = false;
  ClearShown();
  work_.Opened(*catalog_, codec_, std::move(taken->states));
  // The journal of the catalog that was in force goes with it.
  journal_->End();
  BeginJournal();
}

void EditingSession::Adopt(std::string text) {
  // Read into a separate catalog first: if ReadPo throws, the one in force is untouched. The stamp
  // is not renewed, as it still describes the file on disk and ChangedOnDisk goes on comparing
  // with that.
  auto adopted = std::make_unique<Catalog>();
  PotMod::ReadPo(std::move(text), *adopted, catalog_->PoPath);
  adopted->PoPath = catalog_->PoPath;
  catalog_ = std::move(adopted);
  codec_ = CatalogCodec::ForCatalog(*catalog_, charset_setting_);
  unsaved_ = true;
  ClearShown();
  work_.Opened(*catalog_, codec_);
  // The steps name slots of the catalog that was replaced.
  history_.Clear();
  // A step still open is dropped too, since its snapshots come from the replaced catalog.
  step_.reset();
  step_depth_ = 0;
  // A crash loses no merge: the journal keeps its whole text, and what the
  // steps after it change is told from what the merge gave.
  journal_bases_.clear();
  header_base_.reset();
  if (journal_->Active()) journal_->Record(JournalStep{{}, catalog_->PoText});
}

QString EditingSession::ModuleText(int slot) const {
  return codec_.Decode(catalog_->MsgMods.at(slot));
}

bool EditingSession::HasContext(int slot) const { return catalog_->Record(slot).has_msgctxt; }

QString EditingSession::ContextOf(int slot) const { return work_.ContextOf(slot); }

QString EditingSession::FirstSourceLine(int slot) const {
  const std::string& msgid = catalog_->MsgIds.at(static_cast<std::size_t>(slot));
  std::size_t begin = 0;
  // A msgid written as "" followed by its lines begins with an empty line.
  if (msgid.compare(0, 2, "\r\n") == 0) begin = 2;
  // For "\r\nHello\r\nWorld", begin is 2 and end is 7, so 5 characters are taken: "Hello". Without
  // a further line break, npos as the length takes the rest.
  const std::size_t end = msgid.find("\r\n", begin);
  return codec_.Decode(msgid.substr(begin, end == std::string::npos ? end : end - begin));
}

ShownEntry EditingSession::Show(int slot) {
  if (FormCount(slot) > 0) return ShowForm(slot, 0);
  ShownEntry entry;
  entry.slot = slot;
  // Decode also sets the clean flags, which StoreText later consults to decide whether a
  // replacement character in the edited text may be encoded.
  entry.msgid = codec_.Decode(catalog_->MsgIds.at(slot), &msgid_clean_);
  entry.translation = codec_.Decode(catalog_->MsgStrs.at(slot), &translation_clean_);
  entry.comment = codec_.Decode(catalog_->MsgComments.at(slot));
  shown_slot_ = slot;
  shown_form_.reset();
  shown_msgid_ = entry.msgid;
  shown_translation_ = entry.translation;
  return entry;
}

ShownEntry EditingSession::ShowForm(int slot, int form) {
  const PluralForms& plurals = catalog_->Plurals;
  // Asked for before the entry is dereferenced, because a slot or form the catalog lacks ends here
  // with an exception. The shown state is then still that of the previous entry.
  const std::string& text = plurals.Form(slot, form);
  const PluralEntry& plural = *plurals.Entry(slot);
  ShownEntry entry;
  entry.slot = slot;
  entry.form = form;
  entry.forms = plurals.FormCount(slot);
  // Form 0 is shown against the singular msgid and the others against msgid_plural; ShownSource
  // must make the same choice.
  entry.msgid = codec_.Decode(form == 0 ? plural.msgid : plural.msgid_plural, &msgid_clean_);
  entry.translation = codec_.Decode(text, &translation_clean_);
  entry.comment = codec_.Decode(catalog_->MsgComments.at(slot));
  shown_slot_ = slot;
  shown_form_ = form;
  shown_msgid_ = entry.msgid;
  shown_translation_ = entry.translation;
  return entry;
}

QString EditingSession::FormLabel(int form) const {
  return QString::fromStdString(catalog_->Plurals.rule().TabLabel(form));
}

QString EditingSession::PluralRuleStatus() const {
  // The rule matters only to plural entries, so the first one found settles it and a catalog with
  // none gives an empty text.
  for (int slot = 0; slot < catalog_->Plurals.size(); ++slot)
    if (catalog_->Plurals.IsPlural(slot))
      return QString::fromStdString(catalog_->Plurals.rule().StatusText());
  return QString();
}

QString EditingSession::CharsetStatus() const {
  const std::string& charset = catalog_->Layout().charset;
  if (charset.empty() || KeepsPoSyntax(charset)) return QString();
  return QStringLiteral("The charset %1 cannot be edited here: the catalog is read-only.")
      .arg(QString::fromLatin1(charset));
}

// Empty for a slot out of range and for one that saving writes. A plural entry carries its own
// reason; for others it comes from the record, and only within the listed entries.
QString EditingSession::KeptBecause(int slot) const {
  if (slot < 0 || slot >= EntryCount() || catalog_->SavesSlot(slot)) return QString();
  const PluralEntry* plural = catalog_->Plurals.Entry(slot);
  if (plural != nullptr) return QString::fromStdString(plural->kept_because);
  if (static_cast<std::size_t>(slot) >= catalog_->Layout().listed.size()) return QString();
  return QString::fromLatin1(::KeptBecause(catalog_->Record(slot).kept));
}

// The bytes of the source as the catalog holds them, where shown_msgid_ is their decoded text. An
// entry must be shown, as shown_slot_ is dereferenced unchecked.
const std::string& EditingSession::ShownSource() const {
  if (!shown_form_) return catalog_->MsgIds.at(*shown_slot_);
  const PluralEntry& plural = *catalog_->Plurals.Entry(*shown_slot_);
  return *shown_form_ == 0 ? plural.msgid : plural.msgid_plural;
}

bool EditingSession::StoreShown(const std::string& bytes) {
  if (shown_form_) {
    // Compared before storing, since Store overwrites the old bytes.
    const bool changed = catalog_->Plurals.Form(*shown_slot_, *shown_form_) != bytes;
    catalog_->Plurals.Store(*shown_slot_, *shown_form_, bytes);
    return changed;
  }
  std::string& stored = catalog_->MsgStrs.at(*shown_slot_);
  const bool changed = stored != bytes;
  stored = bytes;
  return changed;
}

// With no slot shown, HasUnstoredEdit is false and Store returns an empty outcome without touching
// the catalog, until the next Show.
void EditingSession::ClearShown() {
  shown_slot_.reset();
  shown_form_.reset();
  shown_msgid_.clear();
  shown_translation_.clear();
  msgid_clean_ = translation_clean_ = true;
}

bool EditingSession::HasUnstoredEdit(const QString& translation) const {
  return shown_slot_ && translation != shown_translation_;
}

QString EditingSession::CheckShown(const QString& translation) const {
  return QString::fromStdString(MsgMod::CheckMsg(shown_msgid_, translation));
}

StoreOutcome EditingSession::Store(const QString& translation) {
  if (!shown_slot_) return StoreOutcome{};
  const int slot = *shown_slot_;
  // A store saving will not write changes nothing the file would hold.
  if (!catalog_->SavesSlot(slot)) return StoreText(translation);
  // The order matters: the step is opened, the entry noted as it was, and only then changed.
  // Noting it later would record the new text as the old one.
  BeginStep();
  NoteEntry(slot);
  StoreOutcome outcome;
  try {
    outcome = StoreText(translation);
    // The flag that goes with the store is undone with it.
    if (outcome.result == StoreResult::kStored && outcome.changed && work_.IsFuzzy(slot))
      work_.SetFuzzy(*catalog_, slot, false);
  } catch (...) {
    // The step is closed on failure as well, which keeps each BeginStep paired with an EndStep.
    EndStep();
    throw;
  }
  EndStep();
  // Inside an outer step, which refreshes only once it ends.
  work_.Changed(slot);
  return outcome;
}

void EditingSession::SetFuzzy(std::int32_t slot, bool fuzzy) {
  if (!work_.CanSetFuzzy(slot))
    throw std::invalid_argument("the fuzzy flag of entry " + std::to_string(slot) +
                                " cannot be saved");
  // Setting the flag to what it already is makes no step, so undo gets no entry that does nothing.
  if (fuzzy == work_.IsFuzzy(slot)) return;
  BeginStep();
  NoteEntry(slot);
  work_.SetFuzzy(*catalog_, slot, fuzzy);
  EndStep();
}

void EditingSession::ReplaceAll(const ReplacePlan& plan) {
  if (plan.changes.empty()) return;
  BeginStep();
  try {
    for (const PlannedReplacement& change : plan.changes) {
      // StepBuilder::Note keeps the first snapshot of a slot and takes all its forms at once. A
      // plan that changes forms 0 and 1 of one entry therefore still undoes to the text before
      // both.
      NoteEntry(change.slot);
      SetTranslation(*catalog_, change.slot, change.form, change.bytes);
    }
  } catch (...) {
    EndStep();
    throw;
  }
  EndStep();
  // The text last shown may be one of those replaced, so it no longer serves to tell an edit from
  // the stored text.
  ClearShown();
}

// Has three cases: text equal to the source copies the source's bytes, other changed text is
// encoded, and unchanged text stores nothing and reports no change.
StoreOutcome EditingSession::StoreText(const QString& translation) {
  const int slot = *shown_slot_;
  bool changed = false;
  if (translation == shown_msgid_ && translation != shown_translation_) {
    // Copying bytes instead of encoding the text keeps even those that did not decode cleanly, so
    // the translation's clean flag becomes that of the source.
    changed = StoreShown(ShownSource());
    translation_clean_ = msgid_clean_;
  } else if (translation != shown_translation_) {
    // A NUL (pasted in) would end the string for gettext.
    const bool lossy = ((!translation_clean_ || !msgid_clean_) &&
                        translation.contains(QChar::ReplacementCharacter)) ||
                       translation.contains(QChar(u'\0'));
    const std::optional<std::string> bytes = codec_.Encode(translation);
    // A refusal leaves the stored bytes and shown_translation_ as they were, so HasUnstoredEdit
    // still reports the edit.
    if (!bytes || lossy) return StoreOutcome{StoreResult::kRefused, false};
    changed = StoreShown(*bytes);
    translation_clean_ = true;
  }
  shown_translation_ = translation;
  // kKept means that the text is now in the catalog in memory but that saving will not write it
  // for this slot.
  return StoreOutcome{catalog_->SavesSlot(slot) ? StoreResult::kStored : StoreResult::kKept,
                      changed};
}

std::string EditingSession::LanguageLackingPluralRule() const {
  return ::LanguageLackingPluralRule(*catalog_);
}

HeaderUpdate EditingSession::UpdateHeader(const HeaderSettings& settings, const QDateTime& now,
                                          const std::string& plural_language) {
  // ISO-8859-1 is the last resort. A declared charset that ForName knows comes first, then the
  // setting if ForName knows it; an unknown declared name with an empty setting leaves ISO-8859-1.
  HeaderUpdateRequest request{settings, now, "ISO-8859-1", std::string()};
  // The charset the catalog is read in, as ForCatalog chose it.
  const std::string declared = DeclaredCharset(*catalog_);
  if (!declared.empty() && CatalogCodec::ForName(declared))
    request.read_charset = declared;
  else if (!charset_setting_.empty() && CatalogCodec::ForName(charset_setting_))
    request.read_charset = charset_setting_;
  if (const StandardPluralRule* rule = FindStandardPluralRule(plural_language))
    request.plural_rule = std::string(rule->rule);
  // Planning comes before the step is opened, so an update without an edit returns with nothing
  // noted or changed.
  HeaderUpdate update = PlanHeaderUpdate(*catalog_, codec_, request);
  if (!update.edit) return update;
  BeginStep();
  NoteHeader();
  catalog_->HeaderEdit = *update.edit;
  // Changed within the same step as the header, so undo can bring back both. The dereference
  // relies on the plan naming a charset that ForName knows.
  if (!update.new_charset.empty()) codec_ = *CatalogCodec::ForName(update.new_charset);
  EndStep();
  return update;
}

namespace {

// The checks before Save writes `path`: a missing or read-only file is
// refused before anything is written.
void CheckSaveTarget(const std::string& path) {
  FileSystemObject fso;
  if (!fso.fileexists(path)) throw FileError(path, "no such file", fso.WhyNotAFile(path));
  if (fso.isreadonly(path)) throw FileError(path, "the file is read-only", FileFault::kReadOnly);
}

}  // namespace

// Does what Save does before it writes and throws the text away, so a failure to compose or an
// unfit target shows up with the file untouched.
void EditingSession::CheckSave() const {
  PotMod::ComposePo(*catalog_);
  CheckSaveTarget(catalog_->PoPath);
}

bool EditingSession::ChangedOnDisk() const {
  // Without a stamp there is nothing to compare with, and the answer is false.
  return stamp_ && stamp_->ChangedOnDisk(catalog_->PoPath);
}

void EditingSession::Save() {
  Save([] { return true; });
}

bool EditingSession::Save(const std::function<bool()>& may_overwrite, std::string* written) {
  std::string text = PotMod::ComposePo(*catalog_);
  CheckSaveTarget(catalog_->PoPath);
  // The question is put only when the file differs from the stamp. A refusal returns before Write,
  // so the file, `written` and the unsaved state stay as they were.
  if (ChangedOnDisk() && !may_overwrite()) return false;
  Write(catalog_->PoPath, std::move(text), written);
  Saved();
  return true;
}

bool EditingSession::WouldReplace(const std::string& path) const {
  return FileSystemObject().fileexists(path);
}

void EditingSession::SaveAs(const std::string& path, bool replacing, std::string* written) {
  std::string text = PotMod::ComposePo(*catalog_);
  // The file to be replaced is checked again here, as it may have vanished or become read-only
  // since WouldReplace was asked. When not replacing, the text goes straight to Write.
  if (replacing) {
    FileSystemObject fso;
    if (!fso.fileexists(path))
      throw CannotOverwrite(path, "the file is gone", fso.WhyNotAFile(path));
    if (fso.isreadonly(path))
      throw CannotOverwrite(path, "the file is read-only", FileFault::kReadOnly);
  }
  Write(path, std::move(text), written);
  // Only a file written becomes the current one: after a failure the next
  // Save still goes where the catalog came from.
  catalog_->PoPath = path;
  Saved();
}

void EditingSession::Saved() {
  // Undo goes on past a save; the file now holds what the journal held.
  history_.SetClean();
  // With the bases gone, later changes are told from the text just saved and no longer from the
  // one before it.
  journal_bases_.clear();
  header_base_.reset();
  journal_->Clear(Identity());
}

void EditingSession::Write(const std::string& path, std::string text, std::string* written) {
  // The file is replaced in one step, never deleted first.
  FileSystemObject fso;
  // If creating, writing or closing throws, the lines below are skipped: the old stamp stays and
  // the session still counts as unsaved.
  WritableFile file = fso.createtextfile(path);
  file.write(text);
  file.Close();
  // The stamp holds what was written: reading the file back would only take
  // as long again, and could take in another program's write.
  stamp_ = FileStamp::Of(path, text);
  unsaved_ = false;
  // The text is moved out last, because the stamp above still needs it.
  if (written) *written = std::move(text);
}
