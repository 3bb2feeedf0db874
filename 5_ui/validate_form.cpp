/*
 * Builds a non-modal list of validation problems and reports the one the user activates.
 * SetProblems stores each problem's slot and form in its row, and the activation handler reads
 * them back from there, so the form keeps no copy of the problems.
 */
#include "5_ui/validate_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ValidateForm::ValidateForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ValidateForm"));
  setWindowTitle(tr("Validate Catalog"));
  setModal(false);

  auto* caption = new QLabel(tr("Problems gettext finds (activate one to show its entry):"), this);
  caption->setObjectName(QStringLiteral("Label1"));
  LProblems = new QListWidget(this);
  LProblems->setObjectName(QStringLiteral("LProblems"));
  // Wrapping without eliding keeps long messages readable in full.
  LProblems->setWordWrap(true);
  LProblems->setTextElideMode(Qt::ElideNone);
  Command1 = new QPushButton(tr("Close"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the list would
  // then also press Close.
  Command1->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addWidget(LProblems, 1);
  layout->addLayout(buttons);
  resize(560, 320);

  connect(Command1, &QPushButton::clicked, this, &QDialog::close);
  connect(LProblems, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    const int slot = item->data(Qt::UserRole).toInt();
    // Rows with a negative slot have no entry to show, so activating them emits nothing.
    if (slot >= 0) emit EntryChosen(slot, item->data(Qt::UserRole + 1).toInt());
  });
}

void ValidateForm::SetProblems(const std::vector<ValidationProblem>& problems) {
  LProblems->clear();
  for (const ValidationProblem& problem : problems) {
    const QString reference =
        problem.reference == "header" ? tr("header") : QString::fromLocal8Bit(problem.reference);
    // The two-argument arg() fills both places in one pass, so a "%1" inside a message is left
    // alone. Passing the list appends the row and gives the list ownership.
    auto* item = new QListWidgetItem(
        tr("%1: %2").arg(reference, QString::fromLocal8Bit(problem.message)), LProblems);
    item->setData(Qt::UserRole, problem.slot);
    item->setData(Qt::UserRole + 1, problem.form);
  }
  if (LProblems->count() > 0) LProblems->setCurrentRow(0);
}
