/*
 * Asks or tells the user something in a modal box and returns the answer. A responder set
 * beforehand answers in its place, and then no box is created.
 */
#include "ui/message_box.h"

#include <QMessageBox>

namespace {
MessageResponder& Responder() {
  // Built on first use, so it is ready whatever order other static objects start in. It begins
  // empty, which means real boxes are shown.
  static MessageResponder responder;
  return responder;
}
}  // namespace

QString BlankTitle() { return QStringLiteral(" "); }

void SetMessageResponder(MessageResponder responder) { Responder() = std::move(responder); }

MsgAnswer ShowMessage(QWidget* parent, const QString& prompt, MsgButtons buttons) {
  // The responder gets the prompt with its CR LF intact; only the box's copy is converted.
  if (Responder()) return Responder()(prompt, buttons);
  QMessageBox box(parent);
  box.setWindowTitle(BlankTitle());
  box.setIcon(QMessageBox::NoIcon);
  box.setTextFormat(Qt::PlainText);
  QString shown = prompt;
  box.setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  if (buttons == MsgButtons::kYesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? MsgAnswer::kYes : MsgAnswer::kNo;
  }
  if (buttons == MsgButtons::kYesNoCancel) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Yes);
    // Enter means Yes here, but Escape or closing the box gives kCancel rather than kNo.
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    return answer == QMessageBox::Yes  ? MsgAnswer::kYes
           : answer == QMessageBox::No ? MsgAnswer::kNo
                                       : MsgAnswer::kCancel;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  return MsgAnswer::kOk;
}
