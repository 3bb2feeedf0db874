#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "1_platform/append_log.h"

// The recovery journal of one catalog: every step stored since the last save,
// kept in a file of its own so that a crash, a power cut or a killed session
// loses none of it. A step names its entries by msgctxt and msgid (and the
// plural form), never by slot, so that it can be replayed on the file as it
// is when the editor starts again.

// One entry a step changed, with what the step left in it.
struct JournalChange {
  bool has_context = false;
  std::string msgctxt;  // bytes as the catalog holds them
  std::string msgid;    // bytes as the catalog holds them
  int form = -1;        // the plural form; -1 for an entry that is not plural
  // The translation as the file held it when the journal began, to tell on
  // replay whether someone changed the entry in the file since.
  std::string base;
  std::string translation;  // the translation after the step
  bool fuzzy = false;       // the fuzzy flag after the step
};

// What one step of the catalog changed: a store, a fuzzy toggle, a header
// update, a whole pre-translation or replacement, or the undoing of one.
// Or a template's merge: the whole text it put in force in place of the
// catalog before, with no changes; the steps after it name its entries, and
// their bases are what the merge gave them.
struct JournalStep {
  std::vector<JournalChange> changes;
  std::optional<std::string> adopted = std::nullopt;
};

// Which file a journal belongs to, as it was when the journal began.
struct JournalIdentity {
  std::string path;
  std::uint64_t size = 0;
  std::uint64_t hash = 0;  // the hash of the file's bytes that its FileStamp holds
};

// A journal left by an earlier session.
struct LeftoverJournal {
  JournalIdentity identity;
  std::vector<JournalStep> steps;
};

class RecoveryJournal {
 public:
  // The folder the journals live in: $XDG_STATE_HOME/translate, or
  // ~/.local/state/translate when XDG_STATE_HOME is unset or not absolute.
  static std::string Folder();
  // The journal of the catalog at `catalog_path`: a name made of the file's
  // own name and a hash of its full path, in Folder().
  static std::string PathFor(const std::string& catalog_path);

  // The journal left for `catalog_path`, with its whole steps; nothing when
  // there is none, when it holds no step or belongs to another path, or when
  // an editor still running is writing it (AppendLog::InUse). Never throws: a
  // journal that cannot be read counts as none.
  static std::optional<LeftoverJournal> Find(const std::string& catalog_path);
  // Removes the journal of `catalog_path`, if any, unless an editor still
  // running is writing it. Never throws.
  static void Discard(const std::string& catalog_path);

  RecoveryJournal() = default;

  // Starts the journal of the file `identity` names, empty; nothing is
  // written until the first step. Forgets any earlier failure.
  void Begin(const JournalIdentity& identity);
  // Appends `step`, creating the journal with its identity first when it is
  // the first. Returns false, and turns the journal off until the next Begin,
  // when it cannot be written, or when another editor still running writes
  // the journal of the same catalog; Failure() then says why. A step is never
  // refused for that: the translator's work stays in the catalog.
  bool Record(const JournalStep& step);
  // Removes the journal file, as after a successful save; the next step
  // starts a new one for `identity`.
  void Clear(const JournalIdentity& identity);
  // Removes the journal file and stops journaling until the next Begin.
  void End();

  // True while steps are journaled: after Begin, until a failure or End.
  bool Active() const { return active_; }
  // Why the journal was turned off; empty when it was not.
  const std::string& Failure() const { return failure_; }

  // The payloads of the journal's records, for tests and replay.
  static std::string EncodeStep(const JournalStep& step);
  static std::optional<JournalStep> DecodeStep(const std::string& payload);

 private:
  JournalIdentity identity_;
  AppendLog log_;
  bool active_ = false;
  bool begun_ = false;
  std::string failure_;
};
