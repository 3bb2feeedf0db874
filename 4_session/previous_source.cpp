/*
 * Rebuilds an entry's former source from its "#|" comment lines and diffs it word by word against
 * the source in force. The reader walks the lines once, with a pointer to the text that quoted
 * lines continue. SourceChanges takes the comments and context from the session's work loop and
 * the current texts from its catalog, and removes their CR LF joins so that both sides of a diff
 * are joined alike.
 */
#include "4_session/previous_source.h"

#include "4_session/editing_session.h"

namespace {

// The text between the first and the last double quote of `line`, or
// nothing when it has fewer than two.
bool Quoted(QStringView line, QString* piece) {
  const qsizetype first = line.indexOf(u'"');
  const qsizetype last = line.lastIndexOf(u'"');
  // A lone quote is both first and last and is refused; `""` passes and gives an empty piece.
  if (first < 0 || last <= first) return false;
  *piece = line.sliced(first + 1, last - first - 1).toString();
  return true;
}

// The source as the window holds it, its pieces joined by CR LF, as gettext
// joins them: with nothing between.
QString Joined(QString text) { return text.remove(QStringLiteral("\r\n")); }

}  // namespace

PreviousSource ReadPreviousSource(const QStringList& comment_lines) {
  PreviousSource previous;
  // Where a quoted line adds its piece; null while no keyword line is open, so that stray quoted
  // lines are dropped.
  QString* into = nullptr;
  for (const QString& line : comment_lines) {
    if (!line.startsWith(QStringLiteral("#|"))) {
      into = nullptr;
      continue;
    }
    const QStringView rest = QStringView(line).sliced(2).trimmed();
    QString piece;
    if (rest.startsWith(u'"')) {
      if (into && Quoted(rest, &piece)) *into += piece;
      continue;
    }
    const qsizetype space = rest.indexOf(u'"');
    const QStringView keyword = (space < 0 ? rest : rest.first(space)).trimmed();
    if (keyword == u"msgctxt") {
      into = &previous.msgctxt;
      previous.has_msgctxt = true;
    } else if (keyword == u"msgid") {
      into = &previous.msgid;
    } else if (keyword == u"msgid_plural") {
      into = &previous.msgid_plural;
      previous.has_plural = true;
    } else {
      into = nullptr;
      continue;
    }
    previous.present = true;
    // A repeated keyword starts its text over, so the last one wins.
    into->clear();
    if (Quoted(rest, &piece)) *into += piece;
  }
  return previous;
}

std::vector<SourceChange> SourceChanges(const EditingSession& session, std::int32_t slot) {
  const WorkLoop& work = session.work();
  if (slot < 0 || slot >= work.States().size()) return {};
  const WorkLoop::Notes notes = work.NotesOf(slot);
  const PreviousSource previous = ReadPreviousSource(notes.comments);
  if (!previous.present) return {};
  const Catalog& catalog = session.catalog();
  const CatalogCodec& codec = session.codec();
  const PluralEntry* plural = catalog.Plurals.Entry(slot);
  const QString msgid = Joined(
      codec.Decode(plural ? plural->msgid : catalog.MsgIds.at(static_cast<std::size_t>(slot))));
  const QString context = Joined(notes.context);

  std::vector<SourceChange> changes;
  // A context that was added or dropped is diffed against an empty text.
  if (previous.has_msgctxt || !context.isEmpty())
    changes.push_back({SourceChange::Part::kContext, WordDiff(previous.msgctxt, context)});
  changes.push_back({SourceChange::Part::kMsgid, WordDiff(previous.msgid, msgid)});
  const QString msgid_plural = plural ? Joined(codec.Decode(plural->msgid_plural)) : QString();
  if (previous.has_plural || plural)
    changes.push_back({SourceChange::Part::kPlural, WordDiff(previous.msgid_plural, msgid_plural)});
  return changes;
}
