#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "catalog/editing_session.h"
#include "settings/translator_settings.h"

class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class CommonDialog;

// The main window: the catalog's entries in the list on the right, the
// selected entry's msgid above the translation being edited on the left, and
// the File, Edit and Help menus. Closing it ends the program, discarding
// unsaved translations without a question.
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

  // The catalog in force and the settings in memory, for the program's life.
  Catalog& catalog() { return session_.catalog(); }
  // The editing session behind the window: the catalog, its charset, the
  // entry shown and what is stored but not saved.
  EditingSession& session() { return session_; }
  TranslatorSettings& settings() { return settings_; }

  // Opens the catalog at `path` as File > Open does once a file is chosen:
  // "File not found" for a missing file, "file format error" for one that
  // cannot be read as a catalog (the catalog in force then stays), otherwise
  // the new catalog's entries in the list and its first entry shown. Returns
  // true when the new catalog is in force. For the command line and drops.
  bool OpenCatalog(const QString& path);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  void Resize();
  void AskFirstSettings();

  // Message browsing and editing.
  void ShowEntry(const ShownEntry& entry);
  void LMod_Click();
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
  void mnu_copysame_Click();

  // File commands, settings and About.
  void mnu_Open_Click();
  // Lists the catalog in force and shows its first entry.
  void ListEntries();
  void ListModules();
  void mnu_save_Click();
  // File > Save after its question, with its messages; true when written.
  bool SaveCatalog();
  void mnu_saveas_Click();
  // Save As to `path` once chosen, with its question and messages; true when
  // written.
  bool SaveCatalogAs(const std::string& path);
  void mnu_Quit_Click();
  void mnu_Config_Click();
  void mnu_about_Click();

  // The text of a box with its lines joined by CR LF, and the reverse.
  static QString BoxText(const QPlainTextEdit* box);
  static void SetBoxText(QPlainTextEdit* box, const QString& text);

  EditingSession session_;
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
  QListWidget* LMod;
  QLabel* Label4;
  std::unique_ptr<CommonDialog> CD1;
};
