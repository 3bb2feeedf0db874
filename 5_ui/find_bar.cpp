#include "5_ui/find_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

// A grey cross in a circle, drawn rather than looked up.
QIcon ClearIcon() {
  constexpr int kSize = 16;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x80, 0x80, 0x80));
  painter.drawEllipse(QRectF(2, 2, 12, 12));
  painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
  painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
  return QIcon(pixmap);
}

QLabel* Caption(QWidget* parent, const char* name, const QString& text) {
  auto* caption = new QLabel(text, parent);
  caption->setObjectName(QString::fromLatin1(name));
  caption->setContentsMargins(4, 0, 4, 0);
  return caption;
}

QLineEdit* Field(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  // A clear button of its own: the line edit's would look its icon up in the
  // icon themes, a third of the window's construction.
  auto* clear = new QAction(ClearIcon(), QString(), field);
  clear->setToolTip(FindBar::tr("Clear"));
  clear->setObjectName(QString::fromLatin1(name) + QStringLiteral("Clear"));
  field->addAction(clear, QLineEdit::TrailingPosition);
  // Hidden once added: the line edit hides its button when told of the change.
  clear->setVisible(false);
  QObject::connect(clear, &QAction::triggered, field, &QLineEdit::clear);
  QObject::connect(field, &QLineEdit::textChanged, clear,
                   [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
  // Find... puts the keyboard here; Tab keeps to the design's own order.
  field->setFocusPolicy(Qt::ClickFocus);
  return field;
}

template <typename Control>
Control* Named(Control* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  control->setFocusPolicy(Qt::ClickFocus);
  return control;
}

}  // namespace

FindBar::FindBar(QWidget* parent) : QToolBar(parent) {
  setObjectName(QStringLiteral("FFind"));
  setWindowTitle(tr("Find"));
  setMovable(false);
  setFloatable(false);
  // Always there: the window was sized with it, so hiding it would not give
  // the space back to the design's controls.
  toggleViewAction()->setVisible(false);

  auto* rows = new QWidget(this);
  rows->setObjectName(QStringLiteral("FFindRows"));
  auto* grid = new QGridLayout(rows);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(2);

  grid->addWidget(Caption(rows, "LFind", tr("Find:")), 0, 0);
  T_Find = Field(rows, "T_Find");
  T_Find->setToolTip(
      tr("Finds the text in the msgid, the translation, the references and the "
         "comments, ignoring letter case unless Match case is checked"));
  grid->addWidget(T_Find, 0, 1);

  grid->addWidget(Caption(rows, "LReplace", tr("Replace with:")), 1, 0);
  T_Replace = Field(rows, "T_Replace");
  T_Replace->setToolTip(
      tr("Replaces matches in translations only; with Regular expression, \\1 stands for the "
         "first group"));
  grid->addWidget(T_Replace, 1, 1);
  BReplace = Named(new QPushButton(tr("Replace"), rows), "BReplace");
  BReplace->setToolTip(tr("Replaces the match in the translation shown, not yet stored"));
  grid->addWidget(BReplace, 1, 2, 1, 2);
  BReplaceAll = Named(new QPushButton(tr("Replace All"), rows), "BReplaceAll");
  BReplaceAll->setToolTip(tr("Replaces every match in every translation, as one step to undo"));
  grid->addWidget(BReplaceAll, 1, 4);
  C_Case = Named(new QCheckBox(tr("Match case"), rows), "C_Case");
  // The options stand beside the text they govern, so that both rows fit
  // the design's width.
  grid->addWidget(C_Case, 0, 2);
  C_Words = Named(new QCheckBox(tr("Whole words"), rows), "C_Words");
  grid->addWidget(C_Words, 0, 3);
  C_Regex = Named(new QCheckBox(tr("Regular expression"), rows), "C_Regex");
  grid->addWidget(C_Regex, 0, 4);
  grid->setColumnStretch(1, 1);
  for (QPushButton* button : {BReplace, BReplaceAll}) button->setAutoDefault(false);
  addWidget(rows);

  connect(T_Find, &QLineEdit::returnPressed, this, &FindBar::FindNextRequested);
  connect(BReplace, &QPushButton::clicked, this, &FindBar::ReplaceRequested);
  connect(BReplaceAll, &QPushButton::clicked, this, &FindBar::ReplaceAllRequested);
}

QString FindBar::Text() const { return T_Find->text(); }

QString FindBar::Replacement() const { return T_Replace->text(); }

MatchOptions FindBar::Options() const {
  MatchOptions options;
  options.match_case = C_Case->isChecked();
  options.whole_words = C_Words->isChecked();
  options.regex = C_Regex->isChecked();
  return options;
}

void FindBar::Focus() {
  show();
  T_Find->setFocus(Qt::ShortcutFocusReason);
  T_Find->selectAll();
}
