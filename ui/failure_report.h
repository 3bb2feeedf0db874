#pragma once

#include <QString>
#include <exception>

class QWidget;

// Shows `message`, the command's own text for its failure. A failure of a
// kind the core raises for files and their contents is expected and shown
// only; any other is an internal error, whose cause also goes to standard
// error so that it is not lost.
void ShowFailure(QWidget* parent, const QString& message, const std::exception& failure);

// True for the failures the core raises for files and their contents.
bool IsExpectedFailure(const std::exception& failure);
