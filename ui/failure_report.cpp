/*
 * Shows the caller's message for any failure, and also logs what() to stderr when the failure is
 * not a FileError.
 */
#include "ui/failure_report.h"

#include <cstdio>
#include <stdexcept>

#include "catalog/po_errors.h"
#include "platform/file_error.h"
#include "ui/message_box.h"

bool IsExpectedFailure(const std::exception& failure) {
  // The pointer cast gives null on a mismatch instead of throwing.
  return dynamic_cast<const FileError*>(&failure) != nullptr;
}

void ShowFailure(QWidget* parent, const QString& message, const std::exception& failure) {
  if (!IsExpectedFailure(failure))
    std::fprintf(stderr, "translate: internal error: %s\n", failure.what());
  ShowMessage(parent, message);
}
