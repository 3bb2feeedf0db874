#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "4_session/word_diff.h"

class EditingSession;

// What an entry's source was before the template last changed it, as
// msgmerge --previous keeps it in "#|" lines above a fuzzy entry.
struct PreviousSource {
  // True when the entry has a "#| msgctxt", "#| msgid" or "#| msgid_plural"
  // line.
  bool present = false;
  // Each text with its quoted pieces joined as gettext joins them, escapes
  // as written.
  QString msgctxt;
  bool has_msgctxt = false;
  QString msgid;
  QString msgid_plural;
  bool has_plural = false;
};

// Reads the previous source from an entry's comment lines, given trimmed and
// decoded (WorkLoop::Notes::comments): a "#|" keyword line and the "#|"
// quoted lines after it make one text. Never fails: lines it cannot read are
// left out.
PreviousSource ReadPreviousSource(const QStringList& comment_lines);

// One part of an entry's source against its previous text.
struct SourceChange {
  enum class Part { kContext, kMsgid, kPlural };
  Part part = Part::kMsgid;
  std::vector<DiffPiece> pieces;
};

// The word diffs of listed entry `slot`'s previous source against its
// current one: the msgid always, the context and the plural source where
// either side has one. Empty when the entry has no previous source or the
// slot is not listed. Texts are those of `session`'s catalog, read through
// `work`.
std::vector<SourceChange> SourceChanges(const EditingSession& session, std::int32_t slot);
