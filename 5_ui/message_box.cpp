#include "5_ui/message_box.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

namespace {
CauseResponder& Responder() {
  static CauseResponder responder;
  return responder;
}

// The buttons of each kind of message, the one Return presses, and the one
// Escape and the close box press.
struct ButtonSet {
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton default_button;
  QMessageBox::StandardButton escape_button;
};

ButtonSet ButtonSetFor(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::kYesNo:
      return {QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No};
    case MsgButtons::kYesNoCancel:
      return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
              QMessageBox::Cancel};
    case MsgButtons::kOk:
      break;
  }
  return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
}

MsgAnswer AnswerOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Yes:
      return MsgAnswer::kYes;
    case QMessageBox::No:
      return MsgAnswer::kNo;
    case QMessageBox::Cancel:
      return MsgAnswer::kCancel;
    default:
      return MsgAnswer::kOk;
  }
}

}  // namespace

QString BlankTitle() { return QStringLiteral(" "); }

void SetMessageResponder(MessageResponder responder) {
  if (!responder) return SetCauseResponder(nullptr);
  SetCauseResponder([responder = std::move(responder)](const QString& prompt, const QString&,
                                                       MsgButtons buttons) {
    return responder(prompt, buttons);
  });
}

void SetCauseResponder(CauseResponder responder) { Responder() = std::move(responder); }

namespace {

MsgAnswer Show(QWidget* parent, const QString& prompt, const QString& cause, MsgButtons buttons) {
  if (Responder()) return Responder()(prompt, cause, buttons);
  QMessageBox box(parent);
  box.setWindowTitle(BlankTitle());
  box.setIcon(QMessageBox::NoIcon);
  box.setTextFormat(Qt::PlainText);
  QString shown = prompt;
  box.setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  if (!cause.isEmpty()) {
    box.setInformativeText(cause);
    // The box is as wide as its short fixed text, which would break even a
    // short cause over two lines; it shows on one where the screen has room.
    auto* line = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    const int room = box.screen() ? box.screen()->availableGeometry().width() / 2 : 600;
    if (line && line->fontMetrics().horizontalAdvance(cause) <= room) line->setWordWrap(false);
  }
  const ButtonSet set = ButtonSetFor(buttons);
  box.setStandardButtons(set.buttons);
  box.setDefaultButton(set.default_button);
  box.setEscapeButton(set.escape_button);
  // The style may give the buttons icons of their own; a message shows none.
  for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
  const int answer = box.exec();
  return set.buttons.testFlag(static_cast<QMessageBox::StandardButton>(answer))
             ? AnswerOf(static_cast<QMessageBox::StandardButton>(answer))
             : AnswerOf(set.escape_button);
}

}  // namespace

MsgAnswer ShowMessage(QWidget* parent, const QString& prompt, MsgButtons buttons) {
  return Show(parent, prompt, QString(), buttons);
}

void ShowMessageWithCause(QWidget* parent, const QString& prompt, const QString& cause) {
  Show(parent, prompt, cause, MsgButtons::kOk);
}
