#pragma once

#include <QString>
#include <functional>

class QWidget;

// The program's one kind of message: a modal box with an empty title bar, no
// icon, and an OK button, Yes and No, or Yes, No and Cancel.

// The title of a window whose title bar shows no text. The windowing system
// would be given the program's name for an empty title, so this is one space.
QString BlankTitle();

enum class MsgButtons { kOk, kYesNo, kYesNoCancel };
enum class MsgAnswer { kOk, kYes, kNo, kCancel };

// Shows `prompt` and waits for the answer. A box closed without a button
// answers kOk for kOk, kNo for kYesNo and kCancel for kYesNoCancel.
MsgAnswer ShowMessage(QWidget* parent, const QString& prompt, MsgButtons buttons = MsgButtons::kOk);

// Shows `prompt`, a command's fixed text for its failure, with `cause`, one
// line saying why in the user's words, below it as the box's informative
// text (none when `cause` is empty), and an OK button.
void ShowMessageWithCause(QWidget* parent, const QString& prompt, const QString& cause);

// Answers every message in place of the user while it is set: the box is not
// shown and `responder` gets its prompt and buttons. Pass nullptr to show
// boxes again. For tests.
using MessageResponder = std::function<MsgAnswer(const QString& prompt, MsgButtons buttons)>;
void SetMessageResponder(MessageResponder responder);
// As SetMessageResponder, for a responder that also reads the cause line
// (empty for a message without one). Either call replaces the other's.
using CauseResponder =
    std::function<MsgAnswer(const QString& prompt, const QString& cause, MsgButtons buttons)>;
void SetCauseResponder(CauseResponder responder);
