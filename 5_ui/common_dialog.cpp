/*
 * Runs one file choice and leaves its result in FileName, either from the replacement chooser when
 * one is set or from Qt's static file dialogs. Only a name saved through Qt's dialog goes on to
 * WithFilterExtension.
 */
#include "5_ui/common_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <algorithm>

namespace {
CommonDialog::Chooser& TheChooser() {
  static CommonDialog::Chooser chooser;
  return chooser;
}
}  // namespace

void CommonDialog::SetChooser(Chooser chooser) { TheChooser() = std::move(chooser); }

void CommonDialog::Show(Mode mode) {
  if (TheChooser()) {
    FileName = TheChooser()(mode, InitDir);
    return;
  }
  // A starting folder that does not exist here leaves the choice to the dialog.
  const QString start = QDir(InitDir).exists() ? QDir(InitDir).filePath(FileName) : FileName;
  if (mode == Mode::kOpen)
    FileName = QFileDialog::getOpenFileName(parent_, DialogTitle, start, Filter);
  else {
    QString chosen_filter;
    FileName = QFileDialog::getSaveFileName(parent_, DialogTitle, start, Filter, &chosen_filter,
                                            QFileDialog::DontConfirmOverwrite);
    FileName = WithFilterExtension(FileName, chosen_filter);
  }
}

QString CommonDialog::WithFilterExtension(const QString& name, const QString& filter) {
  // Matches one "*.ext" pattern alone in its parentheses, so a filter listing several, such as
  // "(*.po *.pot)", adds nothing.
  static const QRegularExpression pattern(QStringLiteral("\\(\\*(\\.[^()*; ]+)\\)"));
  const QRegularExpressionMatch match = pattern.match(filter);
  const bool cancelled = std::all_of(name.begin(), name.end(), [](QChar c) { return c == ' '; });
  if (!match.hasMatch() || cancelled) return name;
  // Dots in folder names don't count: "/a.b/de" with "PO file (*.po)" becomes "/a.b/de.po".
  // Without a slash the search starts at 0.
  const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
  if (name.indexOf(QLatin1Char('.'), slash + 1) >= 0) return name;
  return name + match.captured(1);
}
