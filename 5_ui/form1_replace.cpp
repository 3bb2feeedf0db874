// The main window's find with options and its replace, from the find bar's
// second row.

#include <QPlainTextEdit>
#include <QStatusBar>

#include "4_session/catalog_replace.h"
#include "5_ui/find_bar.h"
#include "5_ui/form1.h"
#include "5_ui/message_box.h"
#include "5_ui/text_box.h"

namespace {

QString ReplacedStatus(int matches, int entries, int read_only) {
  return Form1::tr("Replaced %1 matches in %2 entries; %3 read-only entries skipped")
      .arg(matches)
      .arg(entries)
      .arg(read_only);
}

}  // namespace

// True means the options decided the search, even when the pattern is invalid or nothing matched;
// the status bar has then said so. Only a search with no option set returns false.
bool Form1::FindWithOptions() {
  const MatchOptions options = FFind->Options();
  if (!options.Any()) return false;
  const TextPattern pattern(FFind->Text(), options);
  if (!pattern.Error().isEmpty()) {
    statusBar()->showMessage(tr("Invalid regular expression: %1").arg(pattern.Error()));
    return true;
  }
  const int slot = FindMatching(session_.catalog(), session_.codec(), pattern, CurrentRow());
  if (slot < 0) {
    statusBar()->showMessage(tr("Not found: ") + FFind->Text());
    return true;
  }
  // The slot alone would show a plural entry's first form, so the form that holds the match is
  // looked up too.
  SelectForm(slot, FormMatching(session_.catalog(), session_.codec(), pattern, slot));
  return true;
}

// Searches the box's text from its start at each click, edits not stored included. A replacement
// that contains the searched text can therefore be matched again by the next click.
void Form1::BReplace_Click() {
  const TextPattern pattern(FFind->Text(), FFind->Options());
  if (!pattern.Error().isEmpty())
    return statusBar()->showMessage(tr("Invalid regular expression: %1").arg(pattern.Error()));
  if (pattern.MatchesNothing()) return FFind->Focus();
  const std::optional<int> slot = session_.ShownSlot();
  if (!slot) return mnu_findnext_Click();
  const QString text = BoxText(Text2);
  int length = 0;
  // In "a cat" with "cat" to become "dog", at is 2 and length 3: left(2) keeps "a ", and mid(5)
  // adds nothing after "dog".
  const int at = pattern.IndexIn(text, 0, &length);
  if (at < 0) {
    statusBar()->showMessage(tr("Not found in this translation: ") + FFind->Text());
    return;
  }
  if (!session_.catalog().SavesSlot(*slot))
    return statusBar()->showMessage(ReplacedStatus(0, 0, 1));
  // One edit of the box, which Ctrl+Z takes back; Save Message stores it.
  FillBoxText(Text2, text.left(at) + pattern.ReplacementAt(text, at, FFind->Replacement()) +
                         text.mid(at + length));
  statusBar()->showMessage(ReplacedStatus(1, 1, 0));
}

void Form1::BReplaceAll_Click() {
  const TextPattern pattern(FFind->Text(), FFind->Options());
  if (!pattern.Error().isEmpty())
    return statusBar()->showMessage(tr("Invalid regular expression: %1").arg(pattern.Error()));
  if (pattern.MatchesNothing()) return FFind->Focus();
  // The translation in the box counts as it will be stored.
  if (!MayLeaveEntry()) return;
  // The plan only lists the changes, so its counts can go into the question and any answer but Yes
  // leaves the catalog as it was.
  const ReplacePlan plan =
      PlanReplaceAll(session_.catalog(), session_.codec(), pattern, FFind->Replacement());
  if (plan.changes.empty()) return statusBar()->showMessage(ReplacedStatus(0, 0, plan.read_only));
  if (ShowMessage(this, tr("Replace %1 matches in %2 entries?").arg(plan.matches).arg(plan.entries),
                  MsgButtons::kYesNo) != MsgAnswer::kYes)
    return;
  const int row = CurrentRow();
  session_.ReplaceAll(plan);
  for (const PlannedReplacement& change : plan.changes) DecorateRow(change.slot);
  ShowStats();
  setWindowModified(session_.HasUnsavedTranslations());
  // The box still holds the text from before the replacement, so the entry is selected again to
  // show what is now stored.
  if (row >= 0) SelectForm(row, -1);
  QString said = ReplacedStatus(plan.matches, plan.entries, plan.read_only);
  if (plan.unwritable > 0)
    said += tr("; %1 entries left as they stand, as the catalog's charset cannot hold the result")
                .arg(plan.unwritable);
  statusBar()->showMessage(said);
  // Comes after the summary, which would otherwise overwrite the notice that recovery is off.
  ReportJournal();
}
