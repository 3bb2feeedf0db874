/*
 * Keeps the steps of one catalog in an append-only log and reads them back when a session left
 * them behind. The first record is the catalog's identity and each later one a step, both written
 * as runs of length-prefixed fields that are read in the same order. Begin only arms the journal;
 * the first Record creates the file and writes the identity ahead of the step. A failed write
 * turns the journal off, while Clear and End remove its file.
 */
#include "4_session/recovery_journal.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "1_platform/file_error.h"
#include "2_po_format/po_layout.h"

namespace {

constexpr std::string_view kMagic = "translate-journal 1";
// Marks the text of a template's merge, after a step's (empty) changes.
constexpr std::string_view kAdopted = "adopted";

// Fields are netstrings, "<length>:<bytes>", one after the other.
void PutField(std::string& out, std::string_view field) {
  // The length comes first, so a field can hold colons, line ends or NUL bytes unescaped: "a:b"
  // becomes "3:a:b".
  out += std::to_string(field.size());
  out += ':';
  out.append(field);
}

void PutNumber(std::string& out, std::uint64_t number) { PutField(out, std::to_string(number)); }

// Takes fields off the front of a payload. It and the fields it returns are views, so the payload
// must outlive them.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  std::optional<std::string_view> Field() {
    const std::size_t colon = text_.find(':', at_);
    // At most 19 digits, whose value a 64-bit size_t holds without overflow.
    if (colon == std::string_view::npos || colon == at_ || colon - at_ > 19) return std::nullopt;
    std::size_t length = 0;
    for (std::size_t i = at_; i < colon; ++i) {
      if (text_[i] < '0' || text_[i] > '9') return std::nullopt;
      length = length * 10 + static_cast<std::size_t>(text_[i] - '0');
    }
    // Compared by subtraction, as adding a huge length to the position could wrap. For "3:abc" the
    // colon is at 1 and 5 - 1 - 1 = 3 bytes remain, so the field just fits.
    if (length > text_.size() - colon - 1) return std::nullopt;
    at_ = colon + 1 + length;
    return text_.substr(colon + 1, length);
  }

  std::optional<std::uint64_t> Number() {
    const auto field = Field();
    if (!field || field->empty() || field->size() > 20) return std::nullopt;
    std::uint64_t number = 0;
    for (char digit : *field) {
      if (digit < '0' || digit > '9') return std::nullopt;
      number = number * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    return number;
  }

  bool AtEnd() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

std::string EncodeIdentity(const JournalIdentity& identity) {
  std::string out;
  PutField(out, kMagic);
  PutField(out, identity.path);
  PutNumber(out, identity.size);
  PutNumber(out, identity.hash);
  return out;
}

std::optional<JournalIdentity> DecodeIdentity(const std::string& payload) {
  FieldReader reader(payload);
  const auto magic = reader.Field();
  if (!magic || *magic != kMagic) return std::nullopt;
  const auto path = reader.Field();
  const auto size = reader.Number();
  const auto hash = reader.Number();
  if (!path || !size || !hash || !reader.AtEnd()) return std::nullopt;
  return JournalIdentity{std::string(*path), *size, *hash};
}

std::string Hex64(std::uint64_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Filled from the last digit back, so leading zeros stay: 255 gives fourteen zeros and "ff".
  for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = digits[value & 15];
  return out;
}

}  // namespace

std::string RecoveryJournal::Folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/translate";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/state/translate";
}

std::string RecoveryJournal::PathFor(const std::string& catalog_path) {
  const std::string name = std::filesystem::path(catalog_path).filename().string();
  return Folder() + "/" + name + "-" + Hex64(TextFingerprint(catalog_path)) + ".journal";
}

std::optional<LeftoverJournal> RecoveryJournal::Find(const std::string& catalog_path) {
  // The journal of an editor still running is its own, not a leftover.
  if (AppendLog::InUse(PathFor(catalog_path))) return std::nullopt;
  std::vector<std::string> records;
  try {
    records = AppendLog::Read(PathFor(catalog_path));
  } catch (const FileError&) {
    return std::nullopt;
  }
  // An identity with no step after it, as when a crash falls between Record's two appends, leaves
  // nothing to replay.
  if (records.size() < 2) return std::nullopt;
  auto identity = DecodeIdentity(records.front());
  // The file name holds only a hash of the path, so the full path is compared here in case two
  // paths share a name and hash.
  if (!identity || identity->path != catalog_path) return std::nullopt;
  LeftoverJournal leftover{*identity, {}};
  for (std::size_t i = 1; i < records.size(); ++i) {
    auto step = DecodeStep(records[i]);
    // Steps after an unreadable one are dropped, not skipped to: they may build on it, as steps
    // after a template's merge name that merge's entries.
    if (!step) break;
    leftover.steps.push_back(std::move(*step));
  }
  if (leftover.steps.empty()) return std::nullopt;
  return leftover;
}

void RecoveryJournal::Discard(const std::string& catalog_path) {
  const std::string path = PathFor(catalog_path);
  if (AppendLog::InUse(path)) return;
  // With an error code, remove reports a failure, or a file that is not there, without throwing.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

void RecoveryJournal::Begin(const JournalIdentity& identity) {
  log_.Close();
  identity_ = identity;
  active_ = true;
  begun_ = false;
  failure_.clear();
}

bool RecoveryJournal::Record(const JournalStep& step) {
  if (!active_) return false;
  try {
    if (!begun_) {
      log_.Create(PathFor(identity_.path));
      begun_ = true;
      log_.Append(EncodeIdentity(identity_));
    }
    log_.Append(EncodeStep(step));
    return true;
  } catch (const LogInUse&) {
    // Two editors on one catalog: the first keeps its journal whole.
    failure_ = "another editor has this catalog open and journals it";
    active_ = false;
    return false;
  } catch (const FileError& error) {
    failure_ = error.what();
    active_ = false;
    log_.Remove();
    return false;
  }
}

void RecoveryJournal::Clear(const JournalIdentity& identity) {
  log_.Remove();
  // Must come before Begin replaces identity_: when the new identity has another path, the file to
  // remove is still the old path's.
  Discard(identity_.path);
  // Begin turns journaling on, so the earlier state is put back: a journal that a failure or End
  // turned off stays off.
  const bool was_active = active_;
  Begin(identity);
  active_ = was_active;
}

void RecoveryJournal::End() {
  log_.Remove();
  if (!identity_.path.empty()) Discard(identity_.path);
  active_ = false;
  begun_ = false;
}

std::string RecoveryJournal::EncodeStep(const JournalStep& step) {
  std::string out;
  PutNumber(out, step.changes.size());
  for (const JournalChange& change : step.changes) {
    PutNumber(out, change.has_context ? 1 : 0);
    PutField(out, change.msgctxt);
    PutField(out, change.msgid);
    // Shifted by one because fields hold only unsigned numbers: -1 is written as 0 and form 2 as
    // 3. DecodeStep shifts it back.
    PutNumber(out, static_cast<std::uint64_t>(change.form + 1));
    PutField(out, change.base);
    PutField(out, change.translation);
    PutNumber(out, change.fuzzy ? 1 : 0);
  }
  // Last, so that a step without it reads as journals always wrote steps.
  if (step.adopted) {
    PutField(out, kAdopted);
    PutField(out, *step.adopted);
  }
  return out;
}

std::optional<JournalStep> RecoveryJournal::DecodeStep(const std::string& payload) {
  FieldReader reader(payload);
  const auto count = reader.Number();
  // A change takes seven fields of at least two bytes each, so a count above the payload's size
  // cannot be true.
  if (!count || *count > payload.size()) return std::nullopt;
  JournalStep step;
  for (std::uint64_t i = 0; i < *count; ++i) {
    JournalChange change;
    const auto context = reader.Number();
    const auto msgctxt = reader.Field();
    const auto msgid = reader.Field();
    const auto form = reader.Number();
    const auto base = reader.Field();
    const auto translation = reader.Field();
    const auto fuzzy = reader.Number();
    // The limit on the form keeps the cast to int below in range.
    if (!context || !msgctxt || !msgid || !form || !base || !translation || !fuzzy ||
        *context > 1 || *fuzzy > 1 || *form > 1000000)
      return std::nullopt;
    change.has_context = *context == 1;
    change.msgctxt = *msgctxt;
    change.msgid = *msgid;
    change.form = static_cast<int>(*form) - 1;
    change.base = *base;
    change.translation = *translation;
    change.fuzzy = *fuzzy == 1;
    step.changes.push_back(std::move(change));
  }
  // After the changes comes either nothing or exactly two fields. A merge with no changes reads
  // "1:0", "7:adopted" and then the field with the text.
  if (!reader.AtEnd()) {
    const auto tag = reader.Field();
    const auto adopted = reader.Field();
    if (!tag || *tag != kAdopted || !adopted) return std::nullopt;
    step.adopted = std::string(*adopted);
  }
  if (!reader.AtEnd()) return std::nullopt;
  return step;
}
