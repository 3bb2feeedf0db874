#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>

#include "3_catalog/catalog.h"
#include "3_settings/translator_settings.h"
#include "3_settings/window_settings.h"
#include "4_session/catalog_validation.h"
#include "4_session/editing_session.h"
#include "4_spelling/catalog_spelling.h"

class QAction;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class CommonDialog;
class EntryListModel;
class EntryListView;
class PluralTabs;
class FindBar;
class ValidateForm;
class SuggestPanel;
class MemoryService;
class PreviousSourcePanel;
class SpellingBox;
class Speller;
class WindowStatusBar;

// The main window: the catalog's entries in the list on the right, the
// selected entry's msgid above the translation being edited on the left, and
// the File, Edit and Help menus. Closing it ends the program, once the
// translator has been asked about an edit not stored and translations not
// saved.
class Form1 : public QMainWindow {
  Q_OBJECT

 public:
  // The restored window's client area as designed, in twips.
  static constexpr double kClientWidth = 7275;
  static constexpr double kClientHeight = 5670;

  explicit Form1(QWidget* parent = nullptr);
  ~Form1() override;

  // Start-up: gives the settings their defaults, makes sure the settings file
  // exists (running the first-run dialog when it is new or empty), captions
  // the translation box with the language and charset, sets its direction,
  // and leaves the window empty and waiting for a catalog.
  void Load();

  // The catalog in force and the session behind the window, to read: every
  // change goes through the window's commands, which go through the session.
  const Catalog& catalog() const { return session_.catalog(); }
  // The editing session behind the window: the catalog, its charset, the
  // entry shown and what is stored but not saved.
  const EditingSession& session() const { return session_; }
  TranslatorSettings& settings() { return settings_; }
  // Which entries hold a misspelled word, checked in the background.
  CatalogSpelling& spelling() { return spelling_; }

  // Opens the catalog at `path` as File > Open does once a file is chosen,
  // asking first as Open does (MayLeaveEntry, MayDiscardCatalog): "File not
  // found" for a missing file, "file format error" for one that cannot be
  // read as a catalog (the catalog in force then stays), otherwise the new
  // catalog's entries in the list and its first entry shown. Returns true
  // when the new catalog is in force. For the command line and drops.
  // `read`, when given, may hold that file read already (see CatalogRead).
  bool OpenCatalog(const QString& path, CatalogRead* read = nullptr);

  // Shows entry `slot` as a click on its row does, after MayLeaveEntry.
  // Returns true when entry `slot` is now shown, false when the translator
  // stayed on the entry shown or there is no such row. Every command that
  // selects an entry (find, the next entry needing work, a validation item)
  // goes through here.
  bool SelectEntry(int slot);
  // SelectEntry, then form `form` of the plural entry shown (for a find or a
  // validation item about that form); -1 keeps the first form.
  void SelectForm(int slot, int form);

  // To be called before anything replaces or clears the translation box:
  // when it holds an edit not stored, asks "This translation was changed but
  // not stored. Store it?". Yes stores it as Save Message does, No drops it,
  // Cancel keeps it. Returns true when the caller may go on: after No, or
  // after Yes when storing succeeded.
  bool MayLeaveEntry();

  // To be called, after MayLeaveEntry, before anything discards the catalog
  // in force (Open, Quit, closing the window): when translations have been
  // stored since the last Open or save, asks "There are translations that
  // have not been saved. Save them?". Yes runs File > Save, No goes on,
  // Cancel stops. Returns true when the caller may go on: after No, or after
  // Yes when the save wrote the file.
  bool MayDiscardCatalog();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  void Resize();
  void AskFirstSettings();
  void ApplySettings(const WindowSettings& settings);
  void ClearWindow();

  // Message browsing and editing.
  void ShowEntry(const ShownEntry& entry);
  // The list's current row, -1 when none.
  int CurrentRow() const;
  void LMod_Click();
  void ShowRow();
  void KeepSelection();
  void SelectRow(int row);
  void BFirst_Click();
  void BPrev_Click();
  void BNext_Click();
  void BLast_Click();
  void Command1_Click();
  void Command2_Click();
  // Save Message: stores Text2 in the shown entry, saying why when it cannot
  // or when saving will not write it. False when storing was refused.
  bool StoreTranslation();
  void ReportStored(StoreResult result);
  void mnu_copysame_Click();
  // Shows the form picked in TPlural, once an unstored edit is dealt with.
  void TPlural_Click(int form);

  // The working loop: entry states, statistics, the way to work, find, the
  // fuzzy flag and validation.
  void BuildWorkBars();
  void BuildWorkMenu(QMenu* edit);
  // Brings row `slot` in line with its entry's state.
  void DecorateRow(int slot);
  void ShowStats();
  // Brings Fuzzy and the status bar in line with the entry shown.
  void ShowEntryState();
  void GoToWork(bool forward);
  void mnu_nextwork_Click();
  void mnu_prevwork_Click();
  void mnu_find_Click();
  void mnu_findnext_Click();
  void mnu_fuzzy_Click();
  void mnu_validate_Click();
  // Edit > Update Header: the settings written into the header, asking first
  // whether to add the plural rule of the catalog's language when it lacks
  // a valid one; the status bar says what changed or why nothing did.
  void mnu_header_Click();
  void ShowProblems(const std::vector<ValidationProblem>& problems);
  // Starts gettext's check of `text`, just saved; the status bar says what
  // it found once it is done.
  void CheckSavedFile(std::string text);

  // Spelling: misspelled words underlined in Text2, and the way to the next
  // entry that holds one.
  void BuildSpelling(QMenu* edit);
  // Opens the dictionary of the catalog just opened and checks the catalog,
  // both in the background; says so when no dictionary is installed.
  // `opened`: after Open, which says when the catalog is not checked; an
  // update of the catalog in force says nothing new.
  void StartSpelling(bool opened);
  void SpellerOpened(const QString& language, std::shared_ptr<Speller> speller);
  // Says beside the status bar's message why the catalog is not checked.
  void SaySpellingOff();
  // Before `entry` is shown: its source's words are never flagged.
  void ShowSpellingSource(const ShownEntry& entry);
  // After entry `slot`'s translation may have changed: it is checked again.
  void SpellingChanged(int slot);
  void mnu_nextmisspelled_Click();

  // Undo and redo of the catalog's steps, and recovery of steps an earlier
  // session stored and never saved.
  void BuildUndo(QMenu* edit);
  void mnu_undo_Click();
  void mnu_redo_Click();
  // Undo or redo, once an edit not stored is dealt with; the step's entry is
  // then shown.
  void StepBack(bool redo);
  // After a step was made, undone or redone: its rows, the counts, the mark
  // and the journal's state brought up to date.
  void AfterStep(const CatalogStep& step);
  // Says in the status bar that recovery is off, the first time it is.
  void ReportJournal();
  // Once a catalog is open: asks whether to restore what an earlier session
  // left in its journal, and restores it or deletes the journal.
  void OfferRecovery();
  QString restored_status_;

  // Replace: the match in the translation shown as an edit not stored, or
  // every match in every translation as one step, after a question.
  void BReplace_Click();
  void BReplaceAll_Click();
  // Find Next with the find bar's options; false when none is set.
  bool FindWithOptions();

  // File commands, settings and About.
  void ShowTitle();
  QString CatalogFolder() const;
  void mnu_Open_Click();
  // After Open: the spelling check of the catalog opened and the memory's
  // seeding, both in the background.
  void StartBackgroundWork();
  // Set when a catalog opened before the window first showed: the work
  // above then starts once the window has been painted.
  bool background_waits_ = false;
  // OpenCatalog without its questions.
  bool LoadCatalog(const QString& path, CatalogRead* read = nullptr);
  // Lists the catalog in force and shows its first entry.
  void ListEntries();
  void ListModules();
  void ShowPluralRuleStatus();
  void mnu_save_Click();
  // File > Save after its question, with its messages; true when written.
  bool SaveCatalog();
  // After a save that wrote `written` to the file: clears the mark, checks
  // the text and says so; true.
  bool ReportSaved(std::string written);
  void mnu_saveas_Click();
  // File > Update from Template: after an edit not stored is dealt with,
  // asks for a template and merges the catalog with it.
  void mnu_update_Click();
  // The merge with the template at `path`, with its messages; the merged
  // catalog is then listed, unsaved.
  void UpdateCatalog(const QString& path);
  // Save As to `path` once chosen, with its question and messages; true when
  // written.
  bool SaveCatalogAs(const std::string& path);
  void mnu_Quit_Click();
  void mnu_Config_Click();
  void mnu_about_Click();

  EditingSession session_;
  BackgroundValidation saved_check_;
  TranslatorSettings settings_;

  QFrame* FTrans;
  QLabel* Label1;
  QPushButton* BFirst;
  QPushButton* BPrev;
  QPushButton* BNext;
  QPushButton* BLast;
  QPlainTextEdit* Text1;
  QLabel* Label2;
  QPlainTextEdit* Text2;
  QLabel* Label5;
  QFrame* FButtons;
  QPushButton* Command1;
  QPushButton* Command2;
  QLabel* Label3;
  EntryListView* LMod;
  EntryListModel* list_model_;
  // Set while the window itself moves the list's selection back to the entry
  // shown, or lists a catalog anew: nothing is asked or shown then.
  bool quiet_selection_ = false;
  QLabel* Label4;
  std::unique_ptr<CommonDialog> CD1;
  PluralTabs* plural_tabs_;
  FindBar* FFind;
  QLabel* LStats;
  WindowStatusBar* status_bar_;
  QAction* mnu_fuzzy;
  QAction* mnu_undo;
  QAction* mnu_redo;
  ValidateForm* validate_form_ = nullptr;
  PreviousSourcePanel* DPrevious;
  SpellingBox* spelling_box_ = nullptr;
  CatalogSpelling spelling_;
  std::shared_ptr<Speller> speller_;
  // Why the catalog's spelling is not checked; empty while it is.
  QString spelling_off_;
  // The language whose dictionary speller_ is, as a language tag.
  QString last_language_;
  // What the status bar said once the catalog was listed.
  QString said_after_open_;
  // Whether speller_ answers for last_language_, and whether the dictionary
  // being opened is to be announced.
  bool dictionary_asked_ = false;
  bool announce_ = false;

  // The translation memory: suggestions for the entry shown, seeding from
  // the machine's catalogs, the translator's saves, TMX and pre-translation.
  void BuildMemory();
  void AskSuggestions(int slot);
  void TakeSuggestion(int index);
  void ShowSeedProgress(int done, int files);
  // A TMX file chosen in the shared chooser, or "" when cancelled.
  QString ChooseMemoryFile(const QString& title, bool saving);
  void mnu_importmemory_Click();
  void mnu_exportmemory_Click();
  void mnu_pretranslate_Click();
  MemoryService* memory_ = nullptr;
  // Set until the window first paints, when the memory starts.
  bool memory_waits_ = true;
  SuggestPanel* DSuggest = nullptr;
  QLabel* LMemory = nullptr;
  // The catalog's language, which the memory is asked in.
  std::string language_;
  // The lookup whose answer the panel waits for.
  int suggest_ticket_ = 0;
};
