/*
 * Turns a caught exception into one translated sentence and shows it under the failed command's
 * own message. CauseOf picks the sentence by the exception's dynamic type, using FaultLine for
 * file faults and CheckerLine for msgfmt's failures. ShowFailure first asks IsExpectedFailure
 * whether the detail must also go to standard error, then opens the message box in either case.
 * Nothing is kept between calls.
 */
#include "5_ui/failure_report.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "1_platform/file_error.h"
#include "2_po_format/binary_probe.h"
#include "2_po_format/po_errors.h"
#include "4_session/catalog_validation.h"
#include "5_ui/message_box.h"

namespace {

// Every sentence is looked up under the one context "FailureCause", so the translations must be
// filed under that name; without a match, Qt returns `text` itself.
QString Tr(const char* text) { return QCoreApplication::translate("FailureCause", text); }

// An empty result means the fault has no sentence, which makes CauseOf turn to the system's error
// number. The switch has no default, so a compiler can warn when a new FileFault is left out.
QString FaultLine(FileFault fault) {
  switch (fault) {
    case FileFault::kUnknown:
      break;
    case FileFault::kMissing:
      return Tr("The file no longer exists.");
    case FileFault::kFolderMissing:
      return Tr("The folder no longer exists.");
    case FileFault::kFolder:
      return Tr("It is a folder, not a file.");
    case FileFault::kPipe:
      return Tr("It is a pipe, not a file.");
    case FileFault::kDevice:
      return Tr("It is a device, not a file.");
    case FileFault::kSocket:
      return Tr("It is a socket, not a file.");
    case FileFault::kReadOnly:
      return Tr("The file is read-only.");
    case FileFault::kFolderReadOnly:
      return Tr("The folder is read-only.");
    case FileFault::kNotReadable:
      return Tr("You are not allowed to read this file.");
    case FileFault::kNotWritable:
      return Tr("You are not allowed to write this file.");
    case FileFault::kReadOnlyDisk:
      return Tr("The disk is mounted read-only.");
    case FileFault::kDiskFull:
      return Tr("The disk is full.");
    case FileFault::kQuotaFull:
      return Tr("Your disk quota is used up.");
    case FileFault::kTooLarge:
      return Tr("The file would be larger than the file size limit allows.");
    case FileFault::kLinkLoop:
      return Tr("Its symbolic links form a loop.");
    case FileFault::kNameTooLong:
      return Tr("The name is too long.");
    case FileFault::kDiskError:
      return Tr("The disk reported an error.");
    case FileFault::kBusy:
      return Tr("The file is in use.");
  }
  return QString();
}

QString CheckerLine(CheckerError::Kind kind) {
  switch (kind) {
    case CheckerError::Kind::kNotInstalled:
      return Tr("gettext's msgfmt is not installed: install the Debian package gettext.");
    case CheckerError::Kind::kNoCopy:
      return Tr("The copy to check could not be written to the temporary folder.");
    case CheckerError::Kind::kNotStarted:
      return Tr("gettext's msgfmt could not be started.");
    case CheckerError::Kind::kCrashed:
      return Tr("gettext's msgfmt ended abnormally.");
    case CheckerError::Kind::kTimedOut:
      return Tr("gettext's msgfmt did not finish in time.");
    case CheckerError::Kind::kFailed:
      return Tr("gettext's msgfmt failed without naming a problem.");
  }
  return QString();
}

}  // namespace

// The casts match derived classes too, so the catalog kinds built on FileError count as expected.
// std::bad_alloc does not, though CauseOf has a sentence for it: running out of memory is both
// shown and logged.
bool IsExpectedFailure(const std::exception& failure) {
  return dynamic_cast<const FileError*>(&failure) != nullptr ||
         dynamic_cast<const CheckerError*>(&failure) != nullptr;
}

QString CauseOf(const std::exception& failure) {
  // A checker failure is answered here even when CheckerLine gives an empty string; the tests
  // below are not reached.
  if (const auto* checker = dynamic_cast<const CheckerError*>(&failure))
    return CheckerLine(checker->kind());
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr)
    return Tr("There is not enough memory.");
  // The catalog's own kinds come before the file's, whose kinds they are.
  if (dynamic_cast<const NoEntries*>(&failure) != nullptr)
    return Tr("The file holds no entry to translate.");
  if (dynamic_cast<const TextTooLarge*>(&failure) != nullptr)
    return Tr("The file is too large for a catalog.");
  if (dynamic_cast<const NotACatalog*>(&failure) != nullptr)
    return Tr("It holds a NUL byte outside a quoted text: it is not a catalog.");
  if (dynamic_cast<const NothingToSave*>(&failure) != nullptr) return Tr("No catalog is open.");
  if (dynamic_cast<const CatalogOutOfStep*>(&failure) != nullptr)
    return Tr("The catalog was not read whole; open it again.");
  if (const auto* unquotable = dynamic_cast<const UnquotableTranslation*>(&failure))
    return Tr("The translation of entry %1 is not well formed in the catalog's charset.")
        .arg(unquotable->slot());
  const auto* file = dynamic_cast<const FileError*>(&failure);
  if (file == nullptr) return QString();
  const QString line = FaultLine(file->fault());
  // The sentence wins over the error number. With kUnknown and error number 5 (EIO on Linux), the
  // line is empty and the system's text is used, "Input/output error."; with kUnknown and 0 the
  // cause stays empty.
  if (!line.isEmpty() || file->error_number() == 0) return line;
  // strerror answers in the locale's encoding and without a full stop, hence the conversion and
  // the added one.
  return QString::fromLocal8Bit(std::strerror(file->error_number())) + QLatin1Char('.');
}

void ShowFailure(QWidget* parent, const QString& message, const std::exception& failure) {
  if (!IsExpectedFailure(failure))
    std::fprintf(stderr, "translate: internal error: %s\n", failure.what());
  ShowMessageWithCause(parent, message, CauseOf(failure));
}
