/*
 * Checks the translations of a catalog for misspelt words on a worker thread and keeps one verdict
 * per slot. TextsForSpelling gathers the texts in slot order, as spans of the file's text where it
 * can and as copies elsewhere, and the worker builds each entry from them. Of the object's
 * verdicts the worker writes found_ alone; it reports through events queued to events_, on which
 * Opened takes over the speller and Finish the verdicts. The run number lets late events of an
 * earlier pass be ignored, and updated_ keeps edits made during a pass from being overwritten.
 */
#include "4_spelling/catalog_spelling.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <stdexcept>

#include "4_session/editing_session.h"
#include "4_spelling/speller.h"
#include "4_spelling/word_rules.h"

SpellingEntry EntryForSpelling(const EditingSession& session, std::int32_t slot) {
  const Catalog& catalog = session.catalog();
  if (slot < 0 || slot >= catalog.EntryCount()) throw std::out_of_range("no such entry");
  SpellingEntry entry;
  if (const PluralEntry* plural = catalog.Plurals.Entry(slot)) {
    entry.source = plural->msgid;
    entry.source_plural = plural->msgid_plural;
    for (int form = 0; form < catalog.Plurals.FormCount(slot); ++form)
      entry.translations.push_back(catalog.Plurals.Form(slot, form));
  } else {
    entry.source = catalog.MsgIds.at(slot);
    entry.translations.push_back(catalog.MsgStrs.at(slot));
  }
  return entry;
}

SpellingTexts TextsForSpelling(const EditingSession& session) {
  const Catalog& catalog = session.catalog();
  const PoLayout& layout = catalog.Layout();
  SpellingTexts texts;
  texts.codec = session.codec();
  texts.SetText(catalog.PoText);
  const std::int32_t count = catalog.EntryCount();
  std::vector<TextSpan> forms;
  for (std::int32_t slot = 0; slot < count; ++slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    // Read from the text only what the tables would make from it unchanged:
    // a plain entry whose msgid and msgstr no one was given to write.
    const bool as_read = s < layout.listed.size() && !catalog.Plurals.IsPlural(slot) &&
                         !catalog.MsgIds.Marked(s) && !catalog.MsgStrs.Marked(s) &&
                         layout.RecordOf(s).form_count == 0;
    if (as_read) {
      const PoRecord& record = layout.RecordOf(s);
      texts.AddRead(record.msgid, record.msgstr);
    } else if (s < layout.listed.size() && catalog.Plurals.IsPlural(slot) &&
               !catalog.Plurals.Stored(slot)) {
      // A plural entry no one stored a form of: each form as the last line of
      // its index reads, without making the entry.
      const PoRecord& record = layout.RecordOf(s);
      const PoForm* read = layout.FormsOf(record);
      // One empty span per form first, so that a form the file lacks still keeps its place. With
      // three forms and lines of index 0, 1 and 1, form 0 gets the first line, form 1 the third,
      // and form 2 stays empty; a line of index 3 would be skipped.
      forms.assign(static_cast<std::size_t>(catalog.Plurals.FormCount(slot)), TextSpan());
      for (std::uint16_t f = 0; f < record.form_count; ++f)
        if (read[f].index < forms.size()) forms[read[f].index] = read[f].value;
      texts.AddReadPlural(record.msgid, record.msgid_plural, forms);
    } else {
      texts.AddCopy(EntryForSpelling(session, slot));
    }
  }
  return texts;
}

SpellingEntry SpellingTexts::Entry(std::size_t slot) const {
  const Place& place = places_.at(slot);
  if (place.copy >= 0) return copies_[static_cast<std::size_t>(place.copy)];
  SpellingEntry entry;
  entry.source = JoinedPieces(text_, place.msgid, "\r\n");
  if (place.first_form < 0) {
    entry.translations.push_back(JoinedPieces(text_, place.msgstr, "\r\n"));
    return entry;
  }
  // For a plural entry the msgstr member holds the span of the msgid_plural, as AddReadPlural
  // stores it.
  entry.source_plural = JoinedPieces(text_, place.msgstr, "\r\n");
  const auto first = static_cast<std::size_t>(place.first_form);
  for (std::size_t f = first; f < first + static_cast<std::size_t>(place.forms); ++f)
    entry.translations.push_back(JoinedPieces(text_, forms_[f], "\r\n"));
  return entry;
}

void SpellingTexts::AddReadPlural(TextSpan msgid, TextSpan msgid_plural,
                                  const std::vector<TextSpan>& forms) {
  // Takes the size of forms_ as the first form, so it must come before the insert. With 4 spans
  // there and 3 new ones, the place says first 4, count 3, and Entry reads spans 4 to 6.
  places_.push_back({msgid, msgid_plural, -1, static_cast<std::int32_t>(forms_.size()),
                     static_cast<std::int32_t>(forms.size())});
  forms_.insert(forms_.end(), forms.begin(), forms.end());
}

void SpellingTexts::AddRead(TextSpan msgid, TextSpan msgstr) {
  places_.push_back({msgid, msgstr, -1, -1, 0});
}

void SpellingTexts::AddCopy(SpellingEntry entry) {
  copies_.push_back(std::move(entry));
  places_.push_back({{}, {}, static_cast<std::int32_t>(copies_.size() - 1), -1, 0});
}

bool HoldsMisspelling(const SpellingEntry& entry, const CatalogCodec& codec, Speller& speller) {
  bool any_text = false;
  for (const std::string& translation : entry.translations) any_text |= !translation.empty();
  // An untranslated entry is answered before its source is decoded and split into words.
  if (!any_text) return false;
  SourceWords source(codec.Decode(entry.source));
  if (!entry.source_plural.empty()) source.Add(codec.Decode(entry.source_plural));
  for (const std::string& translation : entry.translations) {
    if (translation.empty()) continue;
    for (const SpellWord& word : WordsToCheck(codec.Decode(translation), source))
      if (!speller.IsCorrect(word)) return true;
  }
  return false;
}

CatalogSpelling::CatalogSpelling() = default;

CatalogSpelling::~CatalogSpelling() { Stop(); }

void CatalogSpelling::Stop() {
  // Events still queued by the old worker carry the old number, so Opened and Finish drop them.
  ++run_;
  if (worker_.joinable()) {
    stop_ = true;
    // Joined before the clearing below, as the worker may still be writing to found_. It looks at
    // stop_ only between entries, so this waits for a dictionary being opened or an entry being
    // checked. The flag is lowered afterwards, or the next worker would quit at its first entry.
    worker_.join();
  }
  stop_ = false;
  passing_ = false;
  done_ = nullptr;
  opened_ = nullptr;
  pending_.clear();
  speller_.reset();
  misspelled_.clear();
  updated_.clear();
  found_.clear();
}

void CatalogSpelling::Start(SpellingTexts texts, std::shared_ptr<Speller> speller,
                            std::function<void()> done) {
  Stop();
  misspelled_.assign(texts.size(), 0);
  // Without a speller no worker starts and `done` is not called; the verdicts stay 0.
  if (!speller) return;
  speller_ = speller;
  Launch(
      std::move(texts), [speller] { return speller; }, std::move(done));
}

void CatalogSpelling::Start(SpellingTexts texts, const QString& language,
                            std::function<void(std::shared_ptr<Speller>)> opened,
                            std::function<void()> done) {
  Stop();
  misspelled_.assign(texts.size(), 0);
  // Set after Stop, which clears it, and before Launch, which reads it to decide whether the
  // worker reports the dictionary.
  opened_ = std::move(opened);
  Launch(
      std::move(texts), [language] { return Speller::Shared(language); }, std::move(done));
}

void CatalogSpelling::Launch(SpellingTexts texts, std::function<std::shared_ptr<Speller>()> open,
                             std::function<void()> done) {
  const std::size_t count = texts.size();
  codec_ = texts.codec;
  updated_.assign(count, 0);
  found_.assign(count, 0);
  done_ = std::move(done);
  const std::uint64_t run = run_;
  passing_ = true;
  const bool report_open = static_cast<bool>(opened_);
  worker_ = std::thread([this, run, report_open, texts = std::move(texts), open = std::move(open)] {
    const std::shared_ptr<Speller> speller = open();
    // A missing dictionary is reported even when no one asked: Finish is not queued in that case,
    // so Opened has to end the pass.
    if (report_open || !speller)
      QMetaObject::invokeMethod(
          &events_, [this, run, speller] { Opened(run, speller); }, Qt::QueuedConnection);
    if (!speller) return;
    for (std::size_t slot = 0; slot < texts.size(); ++slot) {
      if (stop_) return;
      found_[slot] = HoldsMisspelling(texts.Entry(slot), texts.codec, *speller);
    }
    QMetaObject::invokeMethod(
        &events_, [this, run] { Finish(run); }, Qt::QueuedConnection);
  });
}

void CatalogSpelling::Opened(std::uint64_t run, std::shared_ptr<Speller> speller) {
  if (run != run_) return;
  speller_ = speller;
  if (!speller_) {
    // Nothing to check: the worker has ended.
    if (worker_.joinable()) worker_.join();
    passing_ = false;
  }
  // Taken out before the replay, since Update can itself append to pending_. Replaying in order of
  // arrival lets the last edit of a slot win.
  std::vector<std::pair<std::int32_t, SpellingEntry>> pending = std::move(pending_);
  pending_.clear();
  for (const auto& [slot, entry] : pending) Update(slot, entry);
  // Moved to a local first: the callback may start another pass, which would replace opened_
  // during the call.
  std::function<void(std::shared_ptr<Speller>)> opened = std::move(opened_);
  opened_ = nullptr;
  if (opened) opened(speller);
}

void CatalogSpelling::Wait() {
  if (!passing_) return;
  if (worker_.joinable()) worker_.join();
  // What the worker said before it ended, in order: the dictionary, then
  // the verdicts.
  QCoreApplication::sendPostedEvents(&events_);
  if (passing_) Finish(run_);
}

void CatalogSpelling::Finish(std::uint64_t run) {
  if (run != run_ || !passing_) return;
  if (worker_.joinable()) worker_.join();
  passing_ = false;
  // Where Update ran during the pass its verdict stands, because the worker read the text from
  // before the edit. With found_ 1, 0, 1 and updated_ 1, 0, 0, slot 0 keeps what Update gave it,
  // slot 1 becomes 0 and slot 2 becomes 1.
  for (std::size_t slot = 0; slot < misspelled_.size(); ++slot)
    if (!updated_[slot]) misspelled_[slot] = found_[slot];
  found_.clear();
  // A copy, so that the function being called survives if it starts a new pass and done_ is
  // replaced.
  std::function<void()> done = done_;
  if (done) done();
}

void CatalogSpelling::Update(std::int32_t slot, const SpellingEntry& entry) {
  if (slot < 0 || slot >= size()) return;
  // The dictionary is still being opened, so the entry waits in pending_ for Opened to replay it.
  // It is marked already here, so that Finish will not put the worker's older verdict in its
  // place.
  if (!speller_ && Running()) {
    updated_[slot] = 1;
    pending_.emplace_back(slot, entry);
    return;
  }
  if (!speller_) return;
  misspelled_[slot] = HoldsMisspelling(entry, codec_, *speller_);
  if (Running()) updated_[slot] = 1;
}

bool CatalogSpelling::Misspelled(std::int32_t slot) const {
  return slot >= 0 && slot < size() && misspelled_[slot];
}

std::int32_t CatalogSpelling::NextMisspelled(std::int32_t from) const {
  const std::int32_t count = size();
  if (count == 0) return -1;
  // An invalid `from` becomes -1, so the first step looks at slot 0. With 5 slots and `from` 3 the
  // order is 4, 0, 1, 2, 3: `from` itself comes last and is returned when it is the one misspelt
  // entry.
  const std::int32_t start = from < 0 || from >= count ? -1 : from;
  for (std::int32_t step = 1; step <= count; ++step) {
    const std::int32_t slot = (start + step) % count;
    if (misspelled_[slot]) return slot;
  }
  return -1;
}
