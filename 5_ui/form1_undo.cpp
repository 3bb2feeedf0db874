// The main window's undo and redo of the catalog's steps, and the recovery of
// steps an earlier session stored and never saved.

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <functional>

#include "5_ui/form1.h"
#include "5_ui/message_box.h"
#include "5_ui/text_box.h"

namespace {

// Ctrl+Z and Ctrl+Shift+Z in the translation box: the box's own typing while
// it holds an edit not stored, the catalog's steps otherwise.
class UndoKeys : public QObject {
 public:
  // The box is the parent, so Qt deletes the filter together with it and box_ stays valid for as
  // long as the filter lives.
  UndoKeys(QPlainTextEdit* box, std::function<bool()> box_undoes,
           std::function<void(bool redo)> catalog)
      : QObject(box), box_(box), box_undoes_(std::move(box_undoes)), catalog_(std::move(catalog)) {
    box->installEventFilter(this);
  }

 protected:
  // Qt offers such a key first as a ShortcutOverride, which asks whether the focused widget wants
  // it, and sends it as a KeyPress once that is accepted. Returning false passes the event on to
  // the box; returning true ends it here.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != box_ ||
        (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
      return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool undo = key->matches(QKeySequence::Undo);
    // The platform's own redo keys may not include Ctrl+Shift+Z, so that combination is tested by
    // itself as well.
    const bool redo = !undo && (key->matches(QKeySequence::Redo) ||
                                key->keyCombination() == (Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    if (!undo && !redo) return false;
    const bool in_box = undo ? box_undoes_() : box_->document()->isRedoAvailable();
    if (in_box) return false;
    // The key is the box's, so that no shortcut of the window takes it too.
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
      return true;
    }
    // Only the KeyPress gets this far, so the override before it does not take a second step.
    catalog_(redo);
    return true;
  }

 private:
  QPlainTextEdit* box_;
  std::function<bool()> box_undoes_;
  std::function<void(bool)> catalog_;
};

}  // namespace

void Form1::BuildUndo(QMenu* edit) {
  mnu_undo = edit->addAction(tr("Un&do"));
  mnu_undo->setObjectName(QStringLiteral("mnu_undo"));
  mnu_undo->setShortcut(QKeySequence::Undo);
  connect(mnu_undo, &QAction::triggered, this, &Form1::mnu_undo_Click);
  mnu_redo = edit->addAction(tr("&Redo"));
  mnu_redo->setObjectName(QStringLiteral("mnu_redo"));
  mnu_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  connect(mnu_redo, &QAction::triggered, this, &Form1::mnu_redo_Click);
  edit->addSeparator()->setObjectName(QStringLiteral("mnu_0"));
  new UndoKeys(
      Text2,
      [this] {
        // Undo history alone is not enough: the document can still hold some after its text was
        // stored, and Ctrl+Z then belongs to the catalog.
        return Text2->document()->isUndoAvailable() && session_.HasUnstoredEdit(BoxText(Text2));
      },
      [this](bool redo) { StepBack(redo); });
}

void Form1::mnu_undo_Click() { StepBack(false); }
void Form1::mnu_redo_Click() { StepBack(true); }

// The menu and the keys both end here. With nothing to step to, it says so without asking
// MayLeaveEntry; a refusal there leaves the catalog's steps untouched.
void Form1::StepBack(bool redo) {
  if (!(redo ? session_.CanRedo() : session_.CanUndo()))
    return statusBar()->showMessage(redo ? tr("Nothing to redo") : tr("Nothing to undo"));
  if (!MayLeaveEntry()) return;
  const CatalogStep* step = redo ? session_.Redo() : session_.Undo();
  if (step == nullptr) return;
  AfterStep(*step);
}

// Each entry of the step has its row decorated again, but only the first is selected, with its
// form. A step without entries selects the current row again, if there is one. ReportJournal comes
// last, so that it adds to the message showing by then.
void Form1::AfterStep(const CatalogStep& step) {
  for (const EntryChange& change : step.entries) DecorateRow(change.slot);
  ShowStats();
  setWindowModified(session_.HasUnsavedTranslations());
  // The session forgot the entry shown: its texts may have changed.
  if (!step.entries.empty())
    SelectForm(step.entries.front().slot, step.entries.front().form);
  else if (CurrentRow() >= 0)
    SelectForm(CurrentRow(), -1);
  ReportJournal();
}

// Said beside what the status bar already says, such as an update's counts.
void Form1::ReportJournal() {
  const std::string failure = session_.TakeJournalFailure();
  if (failure.empty()) return;
  const QString off = tr("Recovery is off: the journal could not be written (%1)")
                          .arg(QString::fromLocal8Bit(QByteArray::fromStdString(failure)));
  const QString said = statusBar()->currentMessage();
  statusBar()->showMessage(said.isEmpty() ? off : said + "; " + off);
}

void Form1::OfferRecovery() {
  if (!session_.Leftover()) return;
  QString question = tr("Translations stored in an earlier session were not saved. Restore them?");
  const bool changed = session_.LeftoverFileChanged();
  if (changed)
    question += QLatin1Char(' ') + tr("The file has changed since then; translations of entries "
                                      "that changed will be left out.");
  // No is both the default and the escape button of a kYesNo box, so pressing Return or closing
  // the box discards the leftover too.
  if (ShowMessage(this, question, MsgButtons::kYesNo) != MsgAnswer::kYes)
    return session_.DiscardLeftover();
  const EditingSession::RestoreCounts counts = session_.RestoreLeftover();
  setWindowModified(session_.HasUnsavedTranslations());
  restored_status_ = tr("Restored %1 translations from an earlier session").arg(counts.restored);
  // A changed file adds this part even when the count is 0. With 12 restored and 3 left out, the
  // text ends in "; 3 left out as the file has changed".
  if (changed || counts.left_out > 0)
    restored_status_ += tr("; %1 left out as the file has changed").arg(counts.left_out);
}
