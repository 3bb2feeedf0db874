#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "2_po_format/po_record.h"
#include "3_catalog/catalog_codec.h"

class EditingSession;
class Speller;

// What is checked of one entry: its source texts, whose words are never
// flagged in its translations, and its translations (every form of a plural
// entry), as bytes of the catalog's charset.
struct SpellingEntry {
  std::string source;
  std::string source_plural;
  std::vector<std::string> translations;
};

// The listed entries of a catalog, copied so that they can be checked away
// from the window's thread while the translator goes on storing. An entry
// the catalog still holds as read is kept as its places in a copy of the
// catalog's text, and made only when it is asked for, on whichever thread
// checks it; the others are copied whole. Taking the texts of a catalog just
// opened therefore costs one copy of its text, not a string per entry.
class SpellingTexts {
 public:
  CatalogCodec codec;

  // The number of entries.
  std::size_t size() const { return places_.size(); }
  // Entry `slot` (< size()) as it stood when the texts were taken.
  SpellingEntry Entry(std::size_t slot) const;

  // For TextsForSpelling: the catalog's text, then each entry in slot order,
  // either as the places of its msgid and msgstr values in that text (their
  // quoted pieces less the quotes, joined by CR LF, make its texts), as those
  // of a plural entry's msgid, msgid_plural and each of its `forms`
  // translations (an empty place for a form the file lacks), or whole.
  void SetText(std::string text) { text_ = std::move(text); }
  void AddRead(TextSpan msgid, TextSpan msgstr);
  void AddReadPlural(TextSpan msgid, TextSpan msgid_plural, const std::vector<TextSpan>& forms);
  void AddCopy(SpellingEntry entry);

 private:
  struct Place {
    TextSpan msgid;
    // The msgstr; a plural entry's msgid_plural.
    TextSpan msgstr;
    // Its index in copies_, or -1 when read from text_.
    std::int32_t copy = -1;
    // For a plural entry read from text_, the index of its first form in
    // forms_ (-1 for any other), and how many forms it has.
    std::int32_t first_form = -1;
    std::int32_t forms = 0;
  };
  std::string text_;
  std::vector<Place> places_;
  std::vector<TextSpan> forms_;
  std::vector<SpellingEntry> copies_;
};

// Entry `slot` of the session's catalog as it stands now. Throws
// std::out_of_range for a slot that is not listed.
SpellingEntry EntryForSpelling(const EditingSession& session, std::int32_t slot);
// Every listed entry of the session's catalog as it stands now.
SpellingTexts TextsForSpelling(const EditingSession& session);

// True when a translation of `entry` holds a word (WordsToCheck) that
// `speller` rejects.
bool HoldsMisspelling(const SpellingEntry& entry, const CatalogCodec& codec, Speller& speller);

// Which entries of a catalog hold a misspelled word: found for the whole
// catalog in a thread of its own, then kept up to date entry by entry as
// translations are stored. Each distinct word is asked of the dictionary
// once (Speller keeps the verdicts). Use it from one thread, whose event loop
// hears when a pass is done.
class CatalogSpelling {
 public:
  CatalogSpelling();
  // Stops a pass under way.
  ~CatalogSpelling();
  CatalogSpelling(const CatalogSpelling&) = delete;
  CatalogSpelling& operator=(const CatalogSpelling&) = delete;

  // Forgets every verdict and starts checking `texts` with `speller`; returns
  // at once. `done` is called from the event loop once the pass has ended
  // (not when it is stopped or another is started). Without a speller
  // nothing is misspelled and nothing runs.
  void Start(SpellingTexts texts, std::shared_ptr<Speller> speller,
             std::function<void()> done = {});
  // Start, with the dictionary of `language` (Speller::Open) opened away
  // from the calling thread too, since loading one takes a while. `opened`
  // is called from the event loop with it, or with nullptr when there is
  // none, before `done`; until then Update only notes what to check.
  void Start(SpellingTexts texts, const QString& language,
             std::function<void(std::shared_ptr<Speller>)> opened, std::function<void()> done = {});
  // Stops the pass under way, if any, and forgets every verdict.
  void Stop();
  // True while a pass runs.
  bool Running() const { return passing_; }
  // Waits for the pass under way to end and takes its verdicts in at once.
  void Wait();

  // Checks entry `slot` again as it now stands, at once, on the calling
  // thread; a pass under way keeps this verdict. Does nothing without a
  // speller or for a slot the last Start did not hold; while the dictionary
  // is being opened, checks the entry once it is.
  void Update(std::int32_t slot, const SpellingEntry& entry);

  // The number of entries the last Start held.
  std::int32_t size() const { return static_cast<std::int32_t>(misspelled_.size()); }
  // True when entry `slot` is known to hold a misspelled word; false for
  // entries the pass under way has not reached and for any other slot.
  bool Misspelled(std::int32_t slot) const;
  // The first entry after `from` that holds a misspelled word, going round
  // and ending with `from` itself; -1 when none does. `from` may be -1.
  std::int32_t NextMisspelled(std::int32_t from) const;

 private:
  void Launch(SpellingTexts texts, std::function<std::shared_ptr<Speller>()> open,
              std::function<void()> done);
  void Opened(std::uint64_t run, std::shared_ptr<Speller> speller);
  void Finish(std::uint64_t run);

  QObject events_;  // lives on the calling thread, to hear from the worker
  std::shared_ptr<Speller> speller_;
  CatalogCodec codec_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::uint64_t run_ = 0;
  bool passing_ = false;  // a pass was started and its verdicts are not in
  std::function<void()> done_;
  std::function<void(std::shared_ptr<Speller>)> opened_;
  // Entries stored before the dictionary was open, to check once it is.
  std::vector<std::pair<std::int32_t, SpellingEntry>> pending_;
  std::vector<char> misspelled_;
  // Entries updated while a pass runs, whose verdicts the pass must keep.
  std::vector<char> updated_;
  std::vector<char> found_;  // written by the worker only until it is joined
};
