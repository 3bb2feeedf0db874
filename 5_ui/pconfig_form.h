#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "3_settings/setting_codec.h"
#include "3_settings/translator_settings.h"

class QCheckBox;
class QLineEdit;

// The modal dialog in which the translator sees and edits the nine settings.
// It is filled from the settings file, not from memory; Save copies the fields
// into the settings and rewrites the file, Cancel discards them. A field the
// translator did not change is saved with the very bytes it was read with.
class PConfigForm : public QDialog {
  Q_OBJECT

 public:
  // Edits `settings`, which must outlive the dialog.
  PConfigForm(TranslatorSettings& settings, QWidget* parent = nullptr);

  // Fills the dialog without showing it. With TheState 0 (first run) the
  // current settings are first written to the settings file, so the file is
  // complete even if the dialog is then cancelled; any other value writes
  // nothing. A settings file that cannot be written or read leaves the fields
  // as the file gives them, empty if need be.
  void Initorm(const std::int32_t& TheState);

 private:
  // A text box, the key it shows and the setting it edits.
  struct Field {
    QLineEdit* edit;
    const char* key;
    std::string TranslatorSettings::*setting;
    SettingValue shown;
  };

  void Save();
  void CentreOnScreen();

  TranslatorSettings& settings_;
  SettingCodec codec_{std::string()};
  std::vector<Field> fields_;
  QLineEdit* T_Name;
  QLineEdit* T_Mail;
  QLineEdit* T_Lang;
  QLineEdit* T_TeamMail;
  QLineEdit* T_Mime;
  QLineEdit* T_Encoding;
  QLineEdit* T_Content;
  QLineEdit* T_Charset;
  QCheckBox* C_RTL;
};
