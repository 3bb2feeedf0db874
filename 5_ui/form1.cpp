#include "5_ui/form1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextOption>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <functional>

#include "1_platform/ascii_text.h"
#include "3_settings/config_file_mod.h"
#include "3_settings/first_run.h"
#include "3_settings/header_settings.h"
#include "3_settings/window_settings.h"
#include "4_memory/entry_query.h"
#include "4_memory/memory_service.h"
#include "4_memory/pre_translate.h"
#include "4_session/template_update.h"
#include "5_ui/common_dialog.h"
#include "5_ui/entry_list_model.h"
#include "5_ui/entry_list_view.h"
#include "5_ui/entry_row_delegate.h"
#include "5_ui/failure_report.h"
#include "5_ui/file_drop_filter.h"
#include "5_ui/find_bar.h"
#include "5_ui/frm_about.h"
#include "5_ui/gated_selection.h"
#include "5_ui/long_text_layout.h"
#include "5_ui/message_box.h"
#include "5_ui/pconfig_form.h"
#include "5_ui/plural_tabs.h"
#include "5_ui/previous_source_panel.h"
#include "5_ui/replace_all.h"
#include "5_ui/shown_text.h"
#include "5_ui/state_icons.h"
#include "5_ui/suggest_panel.h"
#include "5_ui/text_box.h"
#include "5_ui/twips.h"
#include "5_ui/validate_form.h"
#include "5_ui/window_status_bar.h"

namespace {

const std::string kConfigPath = ConfigFileMod::kConfigFileName;

// Label5 shows three or four lines of a comment; longer ones are cut where
// no more can show, so that a comment of a million characters is not laid out.
constexpr qsizetype kShownCommentLength = 4000;

// True when the chooser gave no name: nothing but spaces. A tab or any other
// white space makes a name, which is then used as given.
bool NoFileName(const QString& name) { return AsciiText::TrimSpaces(name.toStdString()).empty(); }

std::string ToLocal(const QString& text) { return QFile::encodeName(text).toStdString(); }

// Asks `prompt` with Yes, No and Cancel before work would be dropped. Returns
// whether the command goes on: after Yes only when `keep` kept the work, after
// No always, after Cancel never.
bool AskToGoOn(QWidget* parent, const QString& prompt, const std::function<bool()>& keep) {
  switch (ShowMessage(parent, prompt, MsgButtons::kYesNoCancel)) {
    case MsgAnswer::kYes:
      return keep();
    case MsgAnswer::kNo:
      return true;
    default:
      return false;
  }
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& tooltip, const QKeySequence& shortcut) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  if (!tooltip.isEmpty()) button->setToolTip(tooltip);
  button->setAutoDefault(false);
  // The key clicks the button at once on every press and every auto-repeat.
  // A button's own shortcut animates a click and ignores the key until the
  // animation ends a tenth of a second later, which drops fast presses.
  auto* key = new QAction(button);
  key->setObjectName(QString::fromLatin1(name) + QStringLiteral("Key"));
  key->setShortcut(shortcut);
  key->setShortcutContext(Qt::WindowShortcut);
  key->setAutoRepeat(true);
  button->addAction(key);
  QObject::connect(key, &QAction::triggered, button, &QPushButton::click);
  return button;
}

QPlainTextEdit* MakeTextBox(QWidget* parent, const char* name) {
  auto* box = new QPlainTextEdit(parent);
  // Long lines without a break must not make showing or typing quadratic.
  LongTextLayout::Install(box);
  box->setPlainText(QString::fromLatin1(name));
  box->setObjectName(QString::fromLatin1(name));
  box->setTabChangesFocus(true);
  return box;
}

// The platform's keys for a standard command, or `fallback` where the
// platform binds none (Save As and Quit on some platforms), so that the keys
// the README lists work everywhere.
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey command, const QKeySequence& fallback) {
  QList<QKeySequence> keys = QKeySequence::keyBindings(command);
  if (keys.isEmpty()) keys.append(fallback);
  return keys;
}

// The width `label` needs to show `caption` (its own text by default) on one line.
int CaptionWidth(const QLabel* label, const QString& caption = QString()) {
  const QString& text = caption.isEmpty() ? label->text() : caption;
  return label->fontMetrics().horizontalAdvance(text) + 2 * label->margin() + 4;
}

// Label4's caption for `entries` listed entries.
QString MessagesCaption(std::int32_t entries) {
  return QCoreApplication::translate("Form1", "Messages= %1").arg(entries);
}

// Reads right to left and aligns right, or reads left to right and aligns left.
void SetReadingOrder(QPlainTextEdit* box, bool right_to_left) {
  box->setLayoutDirection(right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
  QTextOption option = box->document()->defaultTextOption();
  option.setTextDirection(right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
  option.setAlignment((right_to_left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
  box->document()->setDefaultTextOption(option);
}

// What the status bar says after Update Header.
QString HeaderUpdateStatus(const HeaderUpdate& update) {
  auto joined = [](const std::vector<std::string>& parts) {
    QStringList list;
    for (const std::string& part : parts) list << QString::fromStdString(part);
    return list.join(QStringLiteral(", "));
  };
  QString said;
  if (!update.refused.empty())
    said = Form1::tr("The header was left as it stands: %1")
               .arg(QString::fromStdString(update.refused));
  else if (update.written.empty())
    said = Form1::tr("The header already holds these values");
  else
    said = Form1::tr("Header updated: %1").arg(joined(update.written));
  if (!update.skipped.empty())
    said += Form1::tr("; left as they stand: %1").arg(joined(update.skipped));
  return said;
}

}  // namespace

Form1::Form1(QWidget* parent) : QMainWindow(parent), CD1(new CommonDialog(this)) {
  setObjectName(QStringLiteral("Form1"));
  ShowTitle();
  BuildControls();
  BuildMenus();
  BuildWorkBars();
  DPrevious = new PreviousSourcePanel(this);
  addDockWidget(Qt::BottomDockWidgetArea, DPrevious);
  BuildMemory();
  // A catalog dropped on the window opens as one chosen in File > Open; made
  // after the last control, so that none takes the file's name as text.
  new FileDropFilter(this, [this](const QString& path) { OpenCatalog(path); });

  // Restored, the window stands in the middle of the screen with the client
  // area it was designed with, widened where the right-hand column would be
  // too narrow for its own captions; start-up then shows it maximized. It can
  // never be made so small that a control of the design leaves the client
  // area: the column's captions stay whole and the buttons below the
  // translation frame stay in sight.
  Resize();
  // The find bar's two rows fit as well.
  const int least_width =
      std::max(Label3->x() +
                   std::max(CaptionWidth(Label3), CaptionWidth(Label4, MessagesCaption(INT32_MAX))),
               FFind->minimumSizeHint().width());
  const int least_height = std::max(FButtons->y() + FButtons->childrenRect().bottom() + 1,
                                    Label4->y() + Label4->height());
  // The find bar, the panels below the controls and the status bar lie
  // outside the design's client area: the window grows by their height.
  const int menu_height = menuBar()->sizeHint().height() + FFind->sizeHint().height() +
                          DPrevious->ExtraHeight() + DSuggest->ExtraHeight() +
                          statusBar()->sizeHint().height();
  setMinimumSize(least_width, least_height + menu_height);
  const QSize client(std::max(least_width, TwipsToPixelsX(this, kClientWidth)),
                     std::max(least_height, TwipsToPixelsY(this, kClientHeight)));
  resize(client.width(), client.height() + menu_height);
  if (QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

Form1::~Form1() = default;

void Form1::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);

  FTrans = new QFrame(client);
  FTrans->setObjectName(QStringLiteral("FTrans"));
  FTrans->setFrameShape(QFrame::Box);
  FTrans->setFrameShadow(QFrame::Sunken);
  SetTwipsGeometry(FTrans, 240, 240, 6495, 4575);

  Label1 = MakeLabel(FTrans, "Label1", tr("English"));
  SetTwipsGeometry(Label1, 120, 240, 1695, 255);
  BFirst = MakeButton(FTrans, "BFirst", QStringLiteral("<<"), tr("First Message"),
                      QKeySequence(Qt::ALT | Qt::Key_Home));
  SetTwipsGeometry(BFirst, 4680, 240, 375, 315);
  BPrev = MakeButton(FTrans, "BPrev", QStringLiteral("<"), tr("Previous Message"),
                     QKeySequence(Qt::ALT | Qt::Key_Up));
  SetTwipsGeometry(BPrev, 5040, 240, 375, 315);
  BNext = MakeButton(FTrans, "BNext", QStringLiteral(">"), tr("Next Message"),
                     QKeySequence(Qt::ALT | Qt::Key_Down));
  SetTwipsGeometry(BNext, 5400, 240, 375, 315);
  BLast = MakeButton(FTrans, "BLast", QStringLiteral(">>"), tr("Last Message"),
                     QKeySequence(Qt::ALT | Qt::Key_End));
  SetTwipsGeometry(BLast, 5760, 240, 375, 315);
  for (QPushButton* button : {BFirst, BPrev, BNext, BLast}) button->setEnabled(false);

  Text1 = MakeTextBox(FTrans, "Text1");
  SetTwipsGeometry(Text1, 120, 600, 6135, 1215);
  Label2 = MakeLabel(FTrans, "Label2", QStringLiteral("Label2"));
  SetTwipsGeometry(Label2, 120, 1920, 4455, 255);
  Text2 = MakeTextBox(FTrans, "Text2");
  SetTwipsGeometry(Text2, 120, 2280, 6135, 1215);
  plural_tabs_ = new PluralTabs(Text2, [this](int form) { TPlural_Click(form); });
  Label5 = MakeLabel(FTrans, "Label5", QString());
  Label5->setWordWrap(true);
  Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetTwipsGeometry(Label5, 120, 3600, 6135, 855);

  FButtons = new QFrame(client);
  FButtons->setObjectName(QStringLiteral("FButtons"));
  FButtons->setFrameShape(QFrame::NoFrame);
  SetTwipsGeometry(FButtons, 240, 4080, 6615, 1215);
  Command1 =
      MakeButton(FButtons, "Command1", tr("Check Message"), QString(), QKeySequence(Qt::Key_F7));
  SetTwipsGeometry(Command1, 360, 360, 1335, 495);
  Command2 = MakeButton(FButtons, "Command2", tr("Save Message"), QString(),
                        QKeySequence(Qt::CTRL | Qt::Key_Return));
  SetTwipsGeometry(Command2, 1680, 360, 1215, 495);
  // Captions are never cut, and neighbours never overlap.
  FitRow({Command1, Command2});
  FitRow({BFirst, BPrev, BNext, BLast}, 0);

  Label3 = MakeLabel(client, "Label3", tr("Modules of messages"));
  Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  SetTwipsGeometry(Label3, 5400, 0, 975, 255);
  LMod = new EntryListView(client);
  LMod->setObjectName(QStringLiteral("LMod"));
  list_model_ = new EntryListModel(session_, LMod);
  LMod->setModel(list_model_);
  LMod->setSelectionMode(QAbstractItemView::SingleSelection);
  LMod->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LMod->setItemDelegate(new EntryRowDelegate(LMod));
  // The question about an edit not stored comes before the list highlights
  // another row; the window's own moves of the selection only put it back on
  // the entry shown.
  QItemSelectionModel* plain_selection = LMod->selectionModel();
  LMod->setSelectionModel(new GatedSelection(
      list_model_, LMod, [this] { return quiet_selection_ || MayLeaveEntry(); }));
  delete plain_selection;
  SetTwipsGeometry(LMod, 5520, 480, 1695, 2595);
  Label4 = MakeLabel(client, "Label4", QString());
  SetTwipsGeometry(Label4, 5400, 3120, 1695, 255);

  // The keyboard walks the controls in the order the window was designed with.
  QWidget* order[] = {LMod, FTrans, Text2, Text1, Command1, BPrev, BNext, BLast, BFirst, Command2};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  order[0]->setFocus();

  connect(LMod->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    if (!quiet_selection_) ShowRow();
  });
  connect(LMod, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    // A click on the row already selected shows its entry again.
    if (index.row() == CurrentRow()) LMod_Click();
  });
  connect(BFirst, &QPushButton::clicked, this, &Form1::BFirst_Click);
  connect(BPrev, &QPushButton::clicked, this, &Form1::BPrev_Click);
  connect(BNext, &QPushButton::clicked, this, &Form1::BNext_Click);
  connect(BLast, &QPushButton::clicked, this, &Form1::BLast_Click);
  connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
}

void Form1::BuildMenus() {
  auto add_menu = [this](const char* name, const QString& caption) {
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
  };
  auto add_item = [this](QMenu* menu, const char* name, const QString& caption,
                         const QList<QKeySequence>& keys, void (Form1::*handler)()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  auto add_separator = [](QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
  };

  QMenu* file = add_menu("mnu_File", tr("&File"));
  add_item(file, "mnu_Open", tr("&Open"), StandardKeys(QKeySequence::Open, Qt::CTRL | Qt::Key_O),
           &Form1::mnu_Open_Click);
  add_item(file, "mnu_save", tr("&Save"), StandardKeys(QKeySequence::Save, Qt::CTRL | Qt::Key_S),
           &Form1::mnu_save_Click);
  add_item(file, "mnu_saveas", tr("Save &As"),
           StandardKeys(QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S),
           &Form1::mnu_saveas_Click);
  add_item(file, "mnu_update", tr("&Update from Template..."), {QKeySequence(Qt::CTRL | Qt::Key_T)},
           &Form1::mnu_update_Click);
  add_item(file, "mnu_importmemory", tr("&Import Memory..."), {}, &Form1::mnu_importmemory_Click);
  add_item(file, "mnu_exportmemory", tr("&Export Memory..."), {}, &Form1::mnu_exportmemory_Click);
  add_separator(file, "mnu_1");
  add_item(file, "mnu_Quit", tr("&Quit"), StandardKeys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q),
           &Form1::mnu_Quit_Click);

  QMenu* edit = add_menu("mnu_Edit", tr("&Edit"));
  BuildUndo(edit);
  add_item(edit, "mnu_copysame", tr("&Copy String as it is"), {QKeySequence(Qt::CTRL | Qt::Key_B)},
           &Form1::mnu_copysame_Click);
  add_separator(edit, "mnu_2");
  add_item(edit, "mnu_Config", tr("C&onfiguration"), {}, &Form1::mnu_Config_Click);
  BuildWorkMenu(edit);
  BuildSpelling(edit);
  add_item(edit, "mnu_pretranslate", tr("Pre-&translate..."), {}, &Form1::mnu_pretranslate_Click);

  QMenu* help = add_menu("mnu_Help", tr("&Help"));
  add_item(help, "mnu_about", tr("&About"), StandardKeys(QKeySequence::HelpContents, Qt::Key_F1),
           &Form1::mnu_about_Click);
}

void Form1::Load() {
  settings_ = TranslatorSettings();
  if (PrepareFirstRun(kConfigPath)) AskFirstSettings();

  ApplySettings(ReadWindowSettings(kConfigPath));
  SetReadingOrder(Text1, false);
  BreakLinesOnShiftReturn(Text2);
  ClearWindow();
}

// The settings the window takes at start-up, and keeps until the next.
void Form1::ApplySettings(const WindowSettings& settings) {
  session_ = EditingSession(settings.charset);
  Label2->setText(settings.caption);
  SetReadingOrder(Text2, settings.right_to_left);
}

// The window waiting for a catalog: no entries, no entry shown.
void Form1::ClearWindow() {
  {
    const QScopedValueRollback quiet(quiet_selection_, true);
    list_model_->Clear();
  }
  // The msgid is shown, never edited, yet it scrolls and can be copied.
  Text1->setReadOnly(true);
  Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Text1->clear();
  Text2->setEnabled(false);
  Text2->clear();
  Label4->setText(QString());
  DPrevious->Show({});
  DSuggest->Clear();
  memory_->DropLookups();
  ShowStats();
  ShowEntryState();
}

void Form1::AskFirstSettings() {
  ShowMessage(this, tr("configuration file didn't exist and will be generated "));
  PConfigForm dialog(settings_, this);
  dialog.Initorm(0);
  dialog.exec();
}

bool Form1::event(QEvent* event) {
  if (event->type() == QEvent::Paint && memory_waits_) {
    memory_waits_ = false;
    // Once the whole window has been painted; what was asked of the memory
    // until then (entry 0's suggestions) is done then.
    QTimer::singleShot(0, this, [this] { memory_->Start(); });
  }
  if (event->type() == QEvent::Paint && background_waits_) {
    background_waits_ = false;
    QTimer::singleShot(0, this, &Form1::StartBackgroundWork);
  }
  // A menu item passed over would clear the status bar with its empty status
  // tip; the status bar's messages stay until the next one.
  if (event->type() == QEvent::StatusTip && static_cast<QStatusTipEvent*>(event)->tip().isEmpty())
    return true;
  return QMainWindow::event(event);
}

void Form1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Resize();
}

// Only the right-hand column follows the window's width; the two frames keep
// their design sizes.
void Form1::Resize() {
  auto x = [this](int pixels) { return PixelsToTwipsX(this, pixels); };
  auto y = [this](int pixels) { return PixelsToTwipsY(this, pixels); };
  SetTwipsGeometry(FTrans, 0, 100, x(FTrans->width()), y(FTrans->height()));
  const double column_left = x(FTrans->width()) + x(FTrans->x()) + 100;
  const double column_width = x(frameGeometry().width()) - column_left;
  SetTwipsGeometry(Label3, column_left, 0, column_width, y(Label3->height()));
  SetTwipsGeometry(LMod, column_left, y(Label3->height()) * 1.2 + y(Label3->y()),
                   column_width * 0.8, y(FTrans->height()));
  SetTwipsGeometry(Label4, column_left, y(LMod->height()) + y(LMod->y()), column_width,
                   y(Label4->height()));
  SetTwipsGeometry(FButtons, x(FTrans->x()), y(FTrans->height()) + y(FTrans->y()),
                   x(FButtons->width()), y(FButtons->height()));
  update();
}

void Form1::ShowEntry(const ShownEntry& entry) {
  ShowSpellingSource(entry);
  SetBoxText(Text1, entry.msgid);
  SetBoxText(Text2, entry.translation);
  Label5->setText(ShownCaption(entry.comment, kShownCommentLength));
  plural_tabs_->Show(entry, session_);
  DPrevious->Show(SourceChanges(session_, entry.slot));
  AskSuggestions(entry.slot);
}

int Form1::CurrentRow() const { return LMod->currentIndex().row(); }

void Form1::LMod_Click() {
  if (CurrentRow() < 0) return;
  if (!MayLeaveEntry()) return KeepSelection();
  ShowRow();
}

// Shows the entry of the list's current row; the list asked before it moved.
void Form1::ShowRow() {
  const QModelIndex row = LMod->currentIndex();
  if (!row.isValid()) return;
  ShowEntry(session_.Show(row.data(EntryListModel::kSlotRole).toInt()));
  ShowEntryState();
}

// Puts the list's selection back on the entry shown, without showing it anew.
void Form1::KeepSelection() {
  const QScopedValueRollback quiet(quiet_selection_, true);
  LMod->setCurrentIndex(list_model_->index(session_.ShownSlot().value_or(-1)));
}

bool Form1::SelectEntry(int slot) {
  SelectRow(slot);
  return session_.ShownSlot() == slot;
}

void Form1::SelectForm(int slot, int form) {
  // Just shown, the entry holds no edit that showing another form would drop.
  if (SelectEntry(slot) && form > 0 && form < session_.FormCount(slot))
    ShowEntry(session_.ShowForm(slot, form));
}

bool Form1::MayLeaveEntry() {
  return !session_.HasUnstoredEdit(BoxText(Text2)) ||
         AskToGoOn(this, tr("This translation was changed but not stored. Store it?"),
                   [this] { return StoreTranslation(); });
}

bool Form1::MayDiscardCatalog() {
  return !session_.HasUnsavedTranslations() ||
         AskToGoOn(this, tr("There are translations that have not been saved. Save them?"),
                   [this] { return SaveCatalog(); });
}

void Form1::closeEvent(QCloseEvent* event) {
  if (!MayLeaveEntry() || !MayDiscardCatalog()) return event->ignore();
  // Saved, or dropped on purpose: nothing is left to recover.
  session_.EndJournal();
  event->accept();
}

void Form1::SelectRow(int row) {
  if (row < 0 || row >= list_model_->rowCount()) return;
  if (row == CurrentRow())
    LMod_Click();
  else
    LMod->setCurrentIndex(list_model_->index(row));
}

void Form1::BFirst_Click() { SelectRow(0); }
void Form1::BLast_Click() { SelectRow(list_model_->rowCount() - 1); }
void Form1::BNext_Click() {
  if (CurrentRow() != list_model_->rowCount() - 1) SelectRow(CurrentRow() + 1);
}
void Form1::BPrev_Click() {
  if (CurrentRow() > 0) SelectRow(CurrentRow() - 1);
}

void Form1::Command1_Click() { ShowMessage(this, session_.CheckShown(BoxText(Text2))); }

void Form1::Command2_Click() { StoreTranslation(); }

bool Form1::StoreTranslation() {
  const StoreResult result = session_.Store(BoxText(Text2)).result;
  // Ctrl+Z now reaches the catalog's steps, the store among them.
  if (result != StoreResult::kRefused) Text2->document()->clearUndoRedoStacks();
  ReportJournal();
  if (const std::optional<int> slot = session_.ShownSlot();
      slot && *slot < list_model_->rowCount()) {
    DecorateRow(*slot);
    ShowStats();
    ShowEntryState();
  }
  setWindowModified(session_.HasUnsavedTranslations());
  ReportStored(result);
  return result != StoreResult::kRefused;
}

// Says why a translation was not stored, or why saving will not write it.
void Form1::ReportStored(StoreResult result) {
  if (result == StoreResult::kRefused)
    ShowMessage(this, tr("The translation holds characters that the catalog's charset (%1) "
                         "cannot store. Nothing was stored.")
                          .arg(session_.codec().Name()));
  const int slot = session_.ShownSlot().value_or(-1);
  const QString why = session_.KeptBecause(slot);
  if (result == StoreResult::kKept && !why.isEmpty() && session_.FormCount(slot) > 0)
    ShowMessage(this, tr("This plural entry is kept as it stands in the file, so saving will not "
                         "write this translation: %1.")
                          .arg(why));
  else if (result == StoreResult::kKept && !why.isEmpty())
    ShowMessage(this, tr("This entry is kept as it stands in the file, so saving will not write "
                         "this translation: %1.")
                          .arg(why));
  else if (result == StoreResult::kKept)
    ShowMessage(this, tr("This entry is kept as it stands in the file (an entry that shares its "
                         "place with another, or one whose text the editor cannot read whole), "
                         "so saving will not write this translation."));
}

void Form1::mnu_copysame_Click() { FillBoxText(Text2, BoxText(Text1)); }

void Form1::TPlural_Click(int form) {
  const std::optional<int> shown = session_.ShownForm();
  if (!shown || form == *shown) return;
  if (!MayLeaveEntry()) return plural_tabs_->Select(*shown);
  ShowEntry(session_.ShowForm(*session_.ShownSlot(), form));
}

void Form1::mnu_Open_Click() {
  if (!MayLeaveEntry() || !MayDiscardCatalog()) return;
  CD1->DialogTitle = tr("Open File");
  CD1->InitDir = CatalogFolder();
  CD1->FileName = QString();
  CD1->ShowOpen();
  if (NoFileName(CD1->FileName)) return;
  LoadCatalog(CD1->FileName);
}

// The folder of the catalog in force, or the working folder before any.
QString Form1::CatalogFolder() const {
  const std::string& path = session_.catalog().PoPath;
  if (path.empty()) return QDir::currentPath();
  return QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absolutePath();
}

// Names the file in force: "gcc-fr.po[*] — Translate", or "Translate[*]"
// before any.
void Form1::ShowTitle() {
  const std::string& path = session_.catalog().PoPath;
  if (path.empty()) return setWindowTitle(tr("Translate[*]"));
  const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName();
  setWindowTitle(tr("%1[*] — Translate").arg(name));
}

bool Form1::OpenCatalog(const QString& path, CatalogRead* read) {
  return MayLeaveEntry() && MayDiscardCatalog() && LoadCatalog(path, read);
}

bool Form1::LoadCatalog(const QString& path, CatalogRead* read) {
  try {
    session_.Open(ToLocal(path), read);
  } catch (const CatalogNotFound& missing) {
    // "File not found" says all there is to say of a name with nothing there.
    ShowMessageWithCause(this, tr("File not found"),
                         missing.fault() == FileFault::kMissing ? QString() : CauseOf(missing));
    return false;
  } catch (const std::exception& failure) {
    ShowFailure(this, tr("file format error"), failure);
    return false;
  }
  setWindowModified(false);
  restored_status_.clear();
  OfferRecovery();
  ShowTitle();
  language_ = SessionLanguage(session_);
  ListEntries();
  if (const std::int32_t obsolete = session_.ObsoleteCount(); obsolete > 0) {
    const QString kept = tr("Obsolete entries kept as they stand: %1").arg(obsolete);
    const QString said = statusBar()->currentMessage();
    statusBar()->showMessage(said.isEmpty() ? kept : kept + "; " + said);
  }
  if (!restored_status_.isEmpty()) {
    const QString said = statusBar()->currentMessage();
    statusBar()->showMessage(said.isEmpty() ? restored_status_ : said + "; " + restored_status_);
  }
  // At start-up the catalog opens before the window shows: its spelling check
  // and the memory's seeding then wait until the window has painted entry 0,
  // so that neither delays it.
  background_waits_ = !isVisible();
  if (!background_waits_) StartBackgroundWork();
  return true;
}

void Form1::StartBackgroundWork() {
  StartSpelling(true);
  // Seeding starts once entry 0 shows, so that the catalog opens as fast as
  // without a memory.
  QTimer::singleShot(0, this, [this] { memory_->Seed(language_); });
}

void Form1::ListEntries() {
  // What the status bar said belongs to the catalog listed before.
  statusBar()->clearMessage();
  Text1->clear();
  Text2->setEnabled(true);
  for (QPushButton* button : {BNext, BLast, BPrev, BFirst}) button->setEnabled(true);
  Text2->clear();
  ListModules();
  ShowStats();
  ShowEntryState();
  SelectRow(0);
  Label4->setText(MessagesCaption(session_.EntryCount()));
  ShowPluralRuleStatus();
}

// Said beside what the status bar already says of the catalog; a charset
// that makes the whole catalog read-only says why every entry is kept.
void Form1::ShowPluralRuleStatus() {
  const QString plural_rule = session_.PluralRuleStatus();
  const QString charset = session_.CharsetStatus();
  if (!charset.isEmpty()) statusBar()->showMessage(charset);
  const QString said = statusBar()->currentMessage();
  if (!plural_rule.isEmpty())
    statusBar()->showMessage(said.isEmpty() ? plural_rule : said + "; " + plural_rule);
}

void Form1::ListModules() {
  const QScopedValueRollback quiet(quiet_selection_, true);
  // Before the window first shows, its first sight waits only for the rows
  // that fill the list: as many as rows of one line fill the screen.
  if (!isVisible()) {
    const QScreen* shown_on = screen();
    const int height = shown_on ? shown_on->availableGeometry().height() : 2000;
    LMod->LayOutTopRowsFirst(height / std::max(1, LMod->fontMetrics().height()) + 2);
  }
  list_model_->Reset();
}

void Form1::mnu_save_Click() { SaveCatalog(); }

bool Form1::SaveCatalog() {
  std::string written;
  try {
    if (!session_.Save(
            [this] {
              return ShowMessage(
                         this,
                         tr("The file has changed on disk since it was opened. Overwrite it?"),
                         MsgButtons::kYesNo) == MsgAnswer::kYes;
            },
            &written))
      return false;
  } catch (const std::exception& failure) {
    ShowFailure(this, tr("failed to save file"), failure);
    return false;
  }
  return ReportSaved(std::move(written));
}

bool Form1::ReportSaved(std::string written) {
  setWindowModified(false);
  CheckSavedFile(std::move(written));
  language_ = SessionLanguage(session_);
  memory_->AddSaved(session_.catalog().PoPath, language_);
  ShowMessage(this, tr("file saved successfully"));
  return true;
}

void Form1::mnu_saveas_Click() {
  CD1->DialogTitle = tr("Save As");
  CD1->InitDir = CatalogFolder();
  CD1->FileName = QString();
  CD1->ShowSave();
  if (NoFileName(CD1->FileName)) return;
  SaveCatalogAs(ToLocal(CD1->FileName));
}

bool Form1::SaveCatalogAs(const std::string& path) {
  const bool replacing = session_.WouldReplace(path);
  if (replacing && ShowMessage(this, tr("File already exists overwrite?"), MsgButtons::kYesNo) !=
                       MsgAnswer::kYes)
    return false;
  std::string written;
  try {
    session_.SaveAs(path, replacing, &written);
  } catch (const CannotOverwrite& refused) {
    ShowMessageWithCause(this, tr("cann't overwrite file ,check if it's readonly or unreachable"),
                         CauseOf(refused));
    return false;
  } catch (const std::exception& failure) {
    ShowFailure(this, tr("Failure on saving"), failure);
    return false;
  }
  ShowTitle();
  return ReportSaved(std::move(written));
}

void Form1::mnu_update_Click() {
  if (!MayLeaveEntry()) return;
  // The chooser offers templates first; the shared one is put back after.
  const QString title = CD1->DialogTitle, filter = CD1->Filter;
  CD1->DialogTitle = tr("Update from Template");
  CD1->Filter = tr("POT File (*.pot);;PO file (*.po);;All Files (*)");
  CD1->InitDir = QFileInfo(QFile::decodeName(session_.catalog().PoPath.c_str())).absolutePath();
  CD1->FileName = QString();
  CD1->ShowOpen();
  CD1->DialogTitle = title;
  CD1->Filter = filter;
  if (NoFileName(CD1->FileName)) return;
  UpdateCatalog(CD1->FileName);
}

void Form1::UpdateCatalog(const QString& path) {
  UpdateCounts counts;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    counts = UpdateFromTemplate(session_, ToLocal(path));
  } catch (const FileError& failure) {
    QApplication::restoreOverrideCursor();
    ShowMessage(this, tr("The catalog could not be updated from the template: %1")
                          .arg(QString::fromLocal8Bit(failure.what())));
    return;
  } catch (const std::exception& failure) {
    QApplication::restoreOverrideCursor();
    return ShowFailure(this, tr("The catalog could not be updated from the template."), failure);
  }
  QApplication::restoreOverrideCursor();
  setWindowModified(true);
  ListEntries();
  statusBar()->showMessage(tr("Updated: %1 new, %2 fuzzy, %3 obsolete")
                               .arg(counts.added)
                               .arg(counts.fuzzy)
                               .arg(counts.obsolete));
  ReportJournal();
  // The merge renumbered the entries and may have brought new translations.
  StartSpelling(false);
}

void Form1::mnu_Quit_Click() { close(); }

void Form1::mnu_Config_Click() {
  PConfigForm dialog(settings_, this);
  dialog.Initorm(1);
  dialog.exec();
}

void Form1::mnu_about_Click() {
  frmAbout about(this);
  about.exec();
}

void Form1::BuildWorkBars() {
  FFind = new FindBar(this);
  addToolBar(Qt::BottomToolBarArea, FFind);
  connect(FFind, &FindBar::FindNextRequested, this, &Form1::mnu_findnext_Click);
  connect(FFind, &FindBar::ReplaceRequested, this, &Form1::BReplace_Click);
  connect(FFind, &FindBar::ReplaceAllRequested, this, &Form1::BReplaceAll_Click);
  LStats = MakeLabel(this, "LStats", QString());
  status_bar_ = new WindowStatusBar(LStats, this);
  setStatusBar(status_bar_);
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  // A message cut off by a narrow window can still be read whole.
  connect(statusBar(), &QStatusBar::messageChanged, statusBar(), &QWidget::setToolTip);
}

void Form1::BuildWorkMenu(QMenu* edit) {
  edit->addSeparator()->setObjectName(QStringLiteral("mnu_3"));
  auto add = [this, edit](const char* name, const QString& caption, const QKeySequence& keys,
                          void (Form1::*handler)()) {
    QAction* action = edit->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  add("mnu_nextwork", tr("&Next Untranslated or Fuzzy"), QKeySequence(Qt::ALT | Qt::Key_PageDown),
      &Form1::mnu_nextwork_Click);
  add("mnu_prevwork", tr("&Previous Untranslated or Fuzzy"), QKeySequence(Qt::ALT | Qt::Key_PageUp),
      &Form1::mnu_prevwork_Click);
  add("mnu_find", tr("&Find..."), QKeySequence::Find, &Form1::mnu_find_Click);
  add("mnu_findnext", tr("Find Ne&xt"), QKeySequence::FindNext, &Form1::mnu_findnext_Click);
  mnu_fuzzy =
      add("mnu_fuzzy", tr("Fu&zzy"), QKeySequence(Qt::CTRL | Qt::Key_U), &Form1::mnu_fuzzy_Click);
  mnu_fuzzy->setCheckable(true);
  add("mnu_validate", tr("&Validate Catalog"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
      &Form1::mnu_validate_Click);
  add("mnu_header", tr("&Update Header"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H),
      &Form1::mnu_header_Click);
}

void Form1::DecorateRow(int slot) {
  list_model_->StateChanged(slot);
  // Whatever changed the entry's state (a store, an undo, a pre-translation)
  // may have changed its words too.
  SpellingChanged(slot);
}

void Form1::ShowStats() {
  const StateCounts& n = session_.work().Counts();
  // Beside a long message, the counts of no entries go first.
  QStringList present;
  if (n.translated > 0) present << tr("%1 translated").arg(n.translated);
  if (n.fuzzy > 0) present << tr("%1 fuzzy").arg(n.fuzzy);
  if (n.untranslated > 0) present << tr("%1 untranslated").arg(n.untranslated);
  if (n.kept > 0) present << tr("%1 kept as they stand").arg(n.kept);
  const QString all = tr("%1 translated, %2 fuzzy, %3 untranslated, %4 kept as they stand")
                          .arg(n.translated)
                          .arg(n.fuzzy)
                          .arg(n.untranslated)
                          .arg(n.kept);
  status_bar_->SetCounts({all, present.isEmpty() ? all : present.join(QStringLiteral(", "))});
}

void Form1::ShowEntryState() {
  const int slot = session_.ShownSlot().value_or(-1);
  const bool kept = slot >= 0 && slot < session_.work().States().size() &&
                    session_.work().States().At(slot) == EntryState::kKept;
  // Like every menu item it stays enabled, but for an entry that saving keeps
  // as it stands.
  mnu_fuzzy->setEnabled(!kept);
  mnu_fuzzy->setChecked(session_.work().IsFuzzy(slot));
  const QString why = session_.KeptBecause(slot);
  if (kept && why.isEmpty())
    statusBar()->showMessage(tr("Kept as it stands in the file: saving will not write it"));
  else if (kept)
    statusBar()->showMessage(
        tr("Kept as it stands in the file: saving will not write it, as %1").arg(why));
}

void Form1::GoToWork(bool forward) {
  const int slot = session_.work().NextNeedingWork(CurrentRow(), forward);
  if (slot < 0) return statusBar()->showMessage(tr("No untranslated or fuzzy entries"));
  SelectEntry(slot);
}

void Form1::mnu_nextwork_Click() { GoToWork(true); }
void Form1::mnu_prevwork_Click() { GoToWork(false); }
void Form1::mnu_find_Click() { FFind->Focus(); }

void Form1::mnu_findnext_Click() {
  const QString text = FFind->Text();
  if (text.isEmpty()) return FFind->Focus();
  if (FindWithOptions()) return;
  const int slot = session_.work().FindNext(text, CurrentRow());
  if (slot < 0) return statusBar()->showMessage(tr("Not found: ") + text);
  SelectForm(slot, session_.work().FormMatching(text, slot));
}

void Form1::mnu_fuzzy_Click() {
  const int slot = session_.ShownSlot().value_or(-1);
  if (!session_.work().CanSetFuzzy(slot)) return ShowEntryState();
  session_.SetFuzzy(slot, mnu_fuzzy->isChecked());
  setWindowModified(session_.HasUnsavedTranslations());
  ReportJournal();
  DecorateRow(slot);
  ShowStats();
}

void Form1::mnu_validate_Click() {
  std::vector<ValidationProblem> problems;
  try {
    problems = session_.work().Validate();
  } catch (const std::exception& failure) {
    return ShowFailure(this, tr("The catalog could not be validated."), failure);
  }
  if (problems.empty()) return void(ShowMessage(this, tr("No problems found")));
  ShowProblems(problems);
}

void Form1::mnu_header_Click() {
  const std::string language = session_.LanguageLackingPluralRule();
  const bool add_rule = !language.empty() &&
                        ShowMessage(this,
                                    tr("The header has no valid Plural-Forms. Add the rule for %1?")
                                        .arg(QString::fromStdString(language)),
                                    MsgButtons::kYesNo) == MsgAnswer::kYes;
  const HeaderUpdate update = session_.UpdateHeader(
      ReadHeaderSettings(kConfigPath), QDateTime::currentDateTime(), add_rule ? language : "");
  setWindowModified(session_.HasUnsavedTranslations());
  statusBar()->showMessage(HeaderUpdateStatus(update));
  ReportJournal();
}

void Form1::ShowProblems(const std::vector<ValidationProblem>& problems) {
  if (!validate_form_) {
    validate_form_ = new ValidateForm(this);
    connect(validate_form_, &ValidateForm::EntryChosen, this, &Form1::SelectForm);
    // Beside the window where the screen has room, so that neither hides the
    // other.
    const QRect beside(frameGeometry().topRight() + QPoint(8, 0), validate_form_->size());
    if (screen() && screen()->availableGeometry().contains(beside))
      validate_form_->move(beside.topLeft());
  }
  validate_form_->SetProblems(problems);
  validate_form_->show();
  validate_form_->raise();
  validate_form_->activateWindow();
}

void Form1::CheckSavedFile(std::string text) {
  saved_check_.Start(std::move(text), [this](const BackgroundValidation::Outcome& outcome) {
    if (!outcome.problems.empty())
      statusBar()->showMessage(tr("Problems gettext finds in the saved file: %1. Edit > Validate "
                                  "Catalog lists them.")
                                   .arg(outcome.problems.size()));
  });
}

void Form1::BuildMemory() {
  DSuggest = new SuggestPanel(this);
  addDockWidget(Qt::BottomDockWidgetArea, DSuggest, Qt::Vertical);
  connect(DSuggest, &SuggestPanel::Taken, this, &Form1::TakeSuggestion);
  LMemory = MakeLabel(this, "LMemory", QString());
  LMemory->hide();
  statusBar()->addPermanentWidget(LMemory);
  // Opened once the window has first painted (event), so that its first
  // sight does not wait beside the opening of the database.
  memory_ = new MemoryService(WindowMemoryConfig(), this, MemoryService::Begin::kAtStart);
  connect(memory_, &MemoryService::Suggested, this,
          [this](int ticket, const std::vector<Suggestion>& suggestions) {
            if (ticket != suggest_ticket_) return;
            DSuggest->Show(suggestions, session_.ShownForm().value_or(0));
          });
  connect(memory_, &MemoryService::SeedProgress, this, &Form1::ShowSeedProgress);
  connect(memory_, &MemoryService::Status, this,
          [this](const QString& message) { statusBar()->showMessage(message); });
}

void Form1::AskSuggestions(int slot) {
  DSuggest->Clear();
  if (slot < 0 || language_.empty() || !memory_->On()) {
    memory_->DropLookups();
    suggest_ticket_ = 0;
    return;
  }
  const EntryQuery query = QueryForEntry(session_, slot);
  suggest_ticket_ = memory_->Lookup(language_, query.source, query.forms);
}

void Form1::TakeSuggestion(int index) {
  const std::vector<Suggestion>& suggestions = DSuggest->Suggestions();
  if (index < 0 || index >= static_cast<int>(suggestions.size()) || !session_.ShownSlot()) return;
  FillBoxText(Text2, SuggestionBoxText(suggestions[static_cast<std::size_t>(index)],
                                       session_.ShownForm().value_or(0)));
  Text2->setFocus();
}

void Form1::ShowSeedProgress(int done, int files) {
  LMemory->setVisible(done < files);
  LMemory->setText(tr("Memory: reading the machine's catalogs, %1 of %2").arg(done).arg(files));
  // What was just read may hold suggestions for the entry shown.
  if (done >= files && session_.ShownSlot() && DSuggest->Suggestions().empty())
    AskSuggestions(*session_.ShownSlot());
}

QString Form1::ChooseMemoryFile(const QString& title, bool saving) {
  // The shared chooser offers TMX files; its captions are put back after.
  const QString old_title = CD1->DialogTitle, old_filter = CD1->Filter;
  CD1->DialogTitle = title;
  CD1->Filter = tr("TMX file (*.tmx);;All Files (*)");
  CD1->InitDir = QDir::homePath();
  CD1->FileName = QString();
  saving ? CD1->ShowSave() : CD1->ShowOpen();
  CD1->DialogTitle = old_title;
  CD1->Filter = old_filter;
  return NoFileName(CD1->FileName) ? QString() : CD1->FileName;
}

void Form1::mnu_importmemory_Click() {
  const QString path = ChooseMemoryFile(tr("Import Memory"), false);
  if (path.isEmpty()) return;
  statusBar()->showMessage(tr("Importing %1 into the memory...").arg(path));
  memory_->Import(ToLocal(path));
}

void Form1::mnu_exportmemory_Click() {
  const QString path = ChooseMemoryFile(tr("Export Memory"), true);
  if (path.isEmpty()) return;
  statusBar()->showMessage(tr("Exporting the memory to %1...").arg(path));
  memory_->Export(ToLocal(path));
}

void Form1::mnu_pretranslate_Click() {
  if (session_.EntryCount() == 0) return;
  if (!MayLeaveEntry()) return;
  if (language_.empty() || !memory_->On())
    return void(ShowMessage(this, tr("The memory has no suggestions for this catalog: its "
                                     "language is not known, or the memory is off.")));
  bool chosen = false;
  const int threshold = QInputDialog::getInt(
      this, tr("Pre-translate"),
      tr("Fill every untranslated entry with its best suggestion of at least (%):"), 100, 1, 100, 1,
      &chosen);
  if (!chosen) return;
  std::vector<PreTranslation> plan;
  try {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    plan = PlanPreTranslation(
        session_, language_, threshold, [this] { return memory_->OpenStore(); },
        std::max(1, QThread::idealThreadCount()));
    QGuiApplication::restoreOverrideCursor();
  } catch (const std::exception& failure) {
    QGuiApplication::restoreOverrideCursor();
    return ShowFailure(this, tr("The memory could not be read."), failure);
  }
  if (plan.empty())
    return void(ShowMessage(
        this, tr("No untranslated entry has a suggestion of at least %1 %.").arg(threshold)));
  if (ShowMessage(this,
                  tr("Pre-translate will fill %1 untranslated entries and mark each one fuzzy "
                     "for review. Fill them?")
                      .arg(plan.size()),
                  MsgButtons::kYesNo) != MsgAnswer::kYes)
    return;
  const std::optional<int> shown = session_.ShownSlot();
  const int form = session_.ShownForm().value_or(0);
  const int filled = ApplyPreTranslation(session_, plan);
  for (const PreTranslation& entry : plan) DecorateRow(entry.slot);
  ShowStats();
  setWindowModified(session_.HasUnsavedTranslations());
  ReportJournal();
  if (shown) {
    ShowEntry(form > 0 ? session_.ShowForm(*shown, form) : session_.Show(*shown));
    ShowEntryState();
  }
  ShowMessage(this, tr("Pre-translate filled %1 entries; each is marked fuzzy.").arg(filled));
}
