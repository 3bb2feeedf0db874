#include "ui/failure_report.h"

#include <cstdio>
#include <stdexcept>

#include "platform/file_error.h"
#include "ui/message_box.h"

bool IsExpectedFailure(const std::exception& failure) {
  // A catalog with too many lines before its first reference is reported as
  // out of range.
  return dynamic_cast<const FileError*>(&failure) != nullptr ||
         dynamic_cast<const std::out_of_range*>(&failure) != nullptr;
}

void ShowFailure(QWidget* parent, const QString& message, const std::exception& failure) {
  if (!IsExpectedFailure(failure))
    std::fprintf(stderr, "translate: internal error: %s\n", failure.what());
  ShowMessage(parent, message);
}
