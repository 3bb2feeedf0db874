#include "5_ui/pconfig_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "1_platform/file_error.h"
#include "3_settings/config_file_mod.h"
#include "5_ui/message_box.h"
#include "5_ui/twips.h"

namespace {

const std::string kConfigPath = ConfigFileMod::kConfigFileName;

QLabel* AddLabel(QWidget* parent, const char* name, const QString& caption, double left, double top,
                 double width) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  SetTwipsGeometry(label, left, top, width, 255);
  return label;
}

QLineEdit* AddField(QWidget* parent, const char* name, double left, double top, double width,
                    int max_length) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setMaxLength(max_length);
  field->setProperty("typingLimit", max_length);
  SetTwipsGeometry(field, left, top, width, 285);
  // A pasted line break would split the value over two lines of the file.
  // Only what the translator types, pastes or drops is changed: a lone CR that
  // a line of the file holds stays until the field is edited.
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
    const QString line = SingleLineValue(text);
    if (line == text) return;
    const int cursor = field->cursorPosition();
    field->setText(line);
    field->setCursorPosition(cursor);
  });
  return field;
}

}  // namespace

PConfigForm::PConfigForm(TranslatorSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName(QStringLiteral("PConfigForm"));
  setWindowTitle(tr("Personal information"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setModal(true);
  setFixedSize(TwipsToPixelsX(this, 5070), TwipsToPixelsY(this, 4590));

  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setFrameShape(QFrame::Box);
  SetTwipsGeometry(frame, 120, 0, 4815, 4455);

  AddLabel(frame, "Label1", tr("Name"), 360, 360, 855);
  T_Name = AddField(frame, "T_Name", 1320, 360, 3135, 200);
  AddLabel(frame, "Label2", tr("Email"), 360, 840, 855);
  T_Mail = AddField(frame, "T_Mail", 1320, 840, 3135, 200);
  AddLabel(frame, "Label3", tr("Language"), 360, 1320, 855);
  T_Lang = AddField(frame, "T_Lang", 1320, 1320, 1575, 200);
  C_RTL = new QCheckBox(tr("Right to left"), frame);
  C_RTL->setObjectName(QStringLiteral("C_RTL"));
  SetTwipsGeometry(C_RTL, 3000, 1320, 1695, 375);
  AddLabel(frame, "Label4", tr("Team Mail"), 360, 1800, 855);
  T_TeamMail = AddField(frame, "T_TeamMail", 1320, 1800, 3135, 200);
  AddLabel(frame, "Label5", tr("MIME-Version"), 240, 2280, 1575);
  T_Mime = AddField(frame, "T_Mime", 1920, 2280, 855, 10);
  AddLabel(frame, "Label7", tr("Content-Transfer-Encoding"), 240, 2760, 2055);
  T_Encoding = AddField(frame, "T_Encoding", 2400, 2760, 855, 10);
  AddLabel(frame, "Label6", tr("Content-Type:"), 240, 3240, 975);
  T_Content = AddField(frame, "T_Content", 1320, 3240, 855, 10);
  AddLabel(frame, "Label8", tr("Charset"), 2400, 3240, 975);
  T_Charset = AddField(frame, "T_Charset", 3600, 3240, 855, 10);

  auto* save = new QPushButton(tr("Save"), frame);
  save->setObjectName(QStringLiteral("Command1"));
  SetTwipsGeometry(save, 1440, 3720, 855, 495);
  auto* cancel = new QPushButton(tr("Cancel"), frame);
  cancel->setObjectName(QStringLiteral("Command2"));
  SetTwipsGeometry(cancel, 2280, 3720, 855, 495);
  save->setAutoDefault(false);
  cancel->setAutoDefault(false);

  // Captions are never cut, and a wider caption pushes its field along.
  auto label = [frame](const char* name) {
    return frame->findChild<QLabel*>(QString::fromLatin1(name));
  };
  FitRow({label("Label1"), T_Name});
  FitRow({label("Label2"), T_Mail});
  FitRow({label("Label3"), T_Lang, C_RTL});
  FitRow({label("Label4"), T_TeamMail});
  FitRow({label("Label5"), T_Mime});
  FitRow({label("Label7"), T_Encoding});
  FitRow({label("Label6"), T_Content, label("Label8"), T_Charset});
  FitRow({save, cancel});

  // The keyboard walks the fields in the order the form was designed with.
  QWidget* order[] = {T_Charset,  cancel, save,   T_Encoding, T_Content, T_Mime,
                      T_TeamMail, T_Lang, T_Mail, T_Name,     C_RTL};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  order[0]->setFocus();

  // In the order Initorm fills them and Save takes them.
  fields_ = {{T_Name, "Name", &TranslatorSettings::CfgName, {}},
             {T_Mail, "EMail", &TranslatorSettings::CfgEMail, {}},
             {T_Lang, "Language", &TranslatorSettings::CfgLanguage, {}},
             {T_TeamMail, "Team Mail", &TranslatorSettings::CfgTeamMail, {}},
             {T_Mime, "Mime Type", &TranslatorSettings::CfgMimeType, {}},
             {T_Content, "Content Type", &TranslatorSettings::CfgContentType, {}},
             {T_Encoding, "Content Encoding", &TranslatorSettings::CfgContentEncoding, {}},
             {T_Charset, "Charset", &TranslatorSettings::CfgCharset, {}}};
  CentreOnScreen();

  connect(save, &QPushButton::clicked, this, &PConfigForm::Save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PConfigForm::Initorm(const std::int32_t& TheState) {
  if (TheState == 0) {
    try {
      ConfigFileMod::CreateConfig(kConfigPath, settings_);
    } catch (const FileError&) {
      // The fields then show what the file holds, if anything.
    }
  }
  codec_ = SettingCodec::ForFile(kConfigPath);
  for (Field& field : fields_) {
    field.shown = codec_.Decode(ConfigFileMod::GetConfig(field.key, kConfigPath));
    // The length limit is for typing: a longer value from the file is shown
    // and saved whole, not cut.
    const int limit = field.edit->property("typingLimit").toInt();
    field.edit->setMaxLength(std::max(limit, static_cast<int>(field.shown.text.size())));
    field.edit->setText(field.shown.text);
  }
  C_RTL->setChecked(IsRightToLeft(ConfigFileMod::GetConfig("Right To Left", kConfigPath)));
}

void PConfigForm::Save() {
  for (const Field& field : fields_)
    settings_.*field.setting = codec_.Encode(field.shown, field.edit->text());
  settings_.CfgRightToLeft = C_RTL->isChecked() ? "true" : "False";
  try {
    ConfigFileMod::SaveConfig(kConfigPath, settings_);
  } catch (const FileError& e) {
    // The settings stay in force for this run; the translator learns that the
    // file did not take them, and the dialog closes as usual.
    ShowMessage(this, tr("cannot save the settings: %1").arg(QString::fromLocal8Bit(e.what())));
  }
  accept();
}

// In the middle of the screen the main window is on, whatever its place: the
// dialog's frame is taken to be as thick as the main window's.
void PConfigForm::CentreOnScreen() {
  QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
  QScreen* screen = main ? main->screen() : this->screen();
  if (!screen) return;
  QSize frame(0, 0);
  if (main && main->isVisible()) frame = main->frameGeometry().size() - main->geometry().size();
  QRect outer(QPoint(0, 0), size() + frame);
  outer.moveCenter(screen->availableGeometry().center());
  move(outer.topLeft());
}
