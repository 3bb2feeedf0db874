/*
 * Keeps what is derived from an editing session's catalog, namely the entry states, the search and
 * the byte ranges of the entries, and answers questions about single entries from it. Opened
 * builds all three and has to run again whenever the session's catalog is read anew, because slots
 * and ranges refer to that reading. Edits go through Store and SetFuzzy, which change the catalog
 * and the states together. Validation and the search for unlisted entries work on the text afresh
 * at each call.
 */
#include "catalog/work_loop.h"

#include <algorithm>

#include "catalog/entry_lines.h"
#include "catalog/pot_mod.h"

namespace {

// What the translator has written for entry `slot`: its translation, or every
// form of a plural entry.
std::string WrittenFor(const Catalog& catalog, std::int32_t slot) {
  const int forms = catalog.Plurals.FormCount(slot);
  if (forms == 0) return catalog.MsgStrs.at(static_cast<std::size_t>(slot));
  std::string all;
  for (int form = 0; form < forms; ++form) {
    all += catalog.Plurals.Form(slot, form);
    // The NUL marks where a form ends, so moving text between forms counts as a change: "ab", "c"
    // and "a", "bc" would otherwise both join to "abc".
    all += '\0';
  }
  return all;
}

}  // namespace

WorkLoop::WorkLoop(EditingSession& session) : session_(session) { Opened(); }

void WorkLoop::Opened() {
  const Catalog& catalog = session_.catalog();
  states_ = EntryStates(catalog);
  search_.Reset(session_.codec());
  ranges_ = EntryRanges(catalog.PoText);
}

StoreResult WorkLoop::Store(const QString& translation) {
  const std::optional<int> slot = session_.ShownSlot();
  if (!slot || *slot >= states_.size()) return session_.Store(translation);
  // Copied before storing, since the comparison below needs the old text.
  const std::string before = WrittenFor(session_.catalog(), *slot);
  const StoreResult result = session_.Store(translation);
  Catalog& catalog = session_.catalog();
  // Only a translation that really changed clears the fuzzy flag; storing the same text again
  // leaves it set.
  if (result == StoreResult::kStored && WrittenFor(catalog, *slot) != before &&
      states_.IsFuzzy(catalog, *slot))
    states_.SetFuzzy(catalog, *slot, false);
  states_.Refresh(catalog, *slot);
  return result;
}

bool WorkLoop::CanSetFuzzy(std::int32_t slot) const {
  return slot >= 0 && slot < states_.size() && states_.At(slot) != EntryState::kKept;
}

bool WorkLoop::IsFuzzy(std::int32_t slot) const {
  return slot >= 0 && slot < states_.size() && states_.IsFuzzy(session_.catalog(), slot);
}

void WorkLoop::SetFuzzy(std::int32_t slot, bool fuzzy) {
  if (!CanSetFuzzy(slot))
    throw std::invalid_argument("the fuzzy flag of entry " + std::to_string(slot) +
                                " cannot be saved");
  // Returning here keeps a call that changes nothing from marking the session unsaved.
  if (fuzzy == IsFuzzy(slot)) return;
  states_.SetFuzzy(session_.catalog(), slot, fuzzy);
  session_.MarkUnsaved();
}

std::int32_t WorkLoop::NextNeedingWork(std::int32_t from, bool forward) const {
  return states_.NextNeedingWork(from, forward);
}

std::int32_t WorkLoop::FindNext(const QString& needle, std::int32_t from) {
  return search_.FindNext(session_.catalog(), needle, from);
}

int WorkLoop::FormMatching(const QString& needle, std::int32_t slot) const {
  return search_.FormMatching(session_.catalog(), slot, needle);
}

// The view points into PoText, so it must not be used after that text changes. A slot without a
// range gives an empty view.
std::string_view WorkLoop::EntryText(std::int32_t slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= ranges_.size()) return std::string_view();
  const EntryRange& range = ranges_[static_cast<std::size_t>(slot)];
  return std::string_view(session_.catalog().PoText).substr(range.begin, range.end - range.begin);
}

WorkLoop::Notes WorkLoop::NotesOf(std::int32_t slot) const {
  const EntryLines lines = ReadEntryLines(EntryText(slot));
  Notes notes;
  if (lines.has_msgctxt) notes.context = session_.codec().Decode(lines.msgctxt);
  // One decoding for all the lines: a line of a comment holds no LF.
  std::string joined;
  for (const std::string& line : lines.comments) (joined += line) += '\n';
  if (!joined.empty()) {
    // Drops the LF after the last line; "a\nb\n" would otherwise split into three strings, the
    // last one empty.
    joined.pop_back();
    notes.comments = session_.codec().Decode(joined).split(QLatin1Char('\n'));
  }
  return notes;
}

UnlistedEntries WorkLoop::Unlisted() const {
  const std::string& text = session_.catalog().PoText;
  const std::int32_t listed = session_.EntryCount();
  UnlistedEntries unlisted;
  // All listed: nothing to look for beyond.
  if (static_cast<std::size_t>(listed) == ranges_.size()) {
    unlisted.in_file = listed;
    return unlisted;
  }
  const std::vector<EntryRange> all = EntryRanges(text, text.size() + 1);
  unlisted.in_file = static_cast<std::int32_t>(all.size());
  unlisted.count = std::max(0, unlisted.in_file - listed);
  if (unlisted.count > 0) {
    // Slots count from 0, so the listed count is the index of the first entry beyond them: with 5
    // listed of 7, count is 2 and this is all[5].
    const EntryRange& first = all[static_cast<std::size_t>(listed)];
    const auto begin = text.begin() + static_cast<std::ptrdiff_t>(first.begin);
    // Lines count from 1: the line feeds before the entry, plus one.
    unlisted.line = static_cast<std::int32_t>(std::count(text.begin(), begin, '\n') + 1);
    const std::string_view entry(text.data() + first.begin, first.end - first.begin);
    unlisted.reason = ReadEntryLines(entry).has_reference ? UnlistedReason::kReadingEnded
                                                          : UnlistedReason::kNoReference;
  }
  return unlisted;
}

// Checks the text that saving would write, so unsaved edits are included. An exception from
// ComposePo reaches the caller.
std::vector<ValidationProblem> WorkLoop::Validate() const {
  std::vector<ValidationProblem> problems = ValidateText(PotMod::ComposePo(session_.catalog()));
  for (ValidationProblem& empty : EmptyPluralForms(session_.catalog()))
    problems.push_back(std::move(empty));
  return problems;
}
