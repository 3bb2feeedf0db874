#pragma once

#include <QString>
#include <exception>

class QWidget;

// Shows `message`, the command's own text for its failure, with the cause of
// `failure` in the user's words below it (CauseOf). A failure of a kind the
// core raises for files, their contents and the checker is expected and
// shown only; any other is an internal error, whose detail also goes to
// standard error so that it is not lost.
void ShowFailure(QWidget* parent, const QString& message, const std::exception& failure);

// True for the failures the core raises for files, their contents and the
// checker.
bool IsExpectedFailure(const std::exception& failure);

// One sentence that says why `failure` happened, in the user's words ("The
// disk is full."); the system's own text for a cause it names that has no
// sentence here; empty when nothing more is known.
QString CauseOf(const std::exception& failure);
