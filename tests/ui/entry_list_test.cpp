// The entry list as the translator sees it: what each row shows, how high and
// wide it is, and that storing a translation or turning a flag redraws one
// row and lays out nothing.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <cctype>
#include <string>

#include "5_ui/entry_list_model.h"
#include "5_ui/entry_row_delegate.h"
#include "5_ui/shown_text.h"
#include "5_ui/state_icons.h"
#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

const std::string kHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// Three entries "March" told apart by their contexts only, an entry of three
// reference lines whose msgid starts with an empty piece, and a fuzzy one.
const std::string kMonths = kHeader +
                            "#: src/cal.c:10\nmsgid \"March\"\nmsgstr \"\"\n\n"
                            "#: src/cal.c:11\nmsgctxt \"abbrev. month\"\nmsgid \"March\"\n"
                            "msgstr \"Mar\"\n\n"
                            "#: src/cal.c:12\nmsgctxt \"alt. month\"\nmsgid \"March\"\n"
                            "msgstr \"Mars\"\n\n"
                            "#: src/a.c:1 src/a.c:2\n#: src/b.c:3\n#: src/c.c:4\n"
                            "msgid \"\"\n\"Usage: %s\\n\"\n\"More\\n\"\nmsgstr \"\"\n\n"
                            "#: src/cal.c:13\n#, fuzzy\nmsgid \"April\"\nmsgstr \"Avril\"\n";

class EntryListTest : public UiTest {
 protected:
  void Open(const std::string& text) {
    WriteSettings("French", "UTF-8", "False");
    Start();
    path_ = dir().File("list.po");
    WriteBytes(path_, text);
    OpenFile(path_);
    ASSERT_TRUE(messages().empty()) << messages().front().toStdString();
    QApplication::processEvents();
  }
  QString Source(int row) { return RowData(row, EntryListModel::kSourceLineRole).toString(); }
  std::string path_;
};

TEST_F(EntryListTest, EachRowShowsItsReferencesAndUnderThemItsSourceLine) {
  Open(kMonths);
  ASSERT_EQ(RowCount(), 5);
  struct Row {
    const char* references;
    const char* source;
    const char* state;
  };
  const Row rows[] = {
      {"#: src/cal.c:10", "\u201cMarch\u201d", "untranslated"},
      {"#: src/cal.c:11", "[abbrev. month] \u201cMarch\u201d", "translated"},
      {"#: src/cal.c:12", "[alt. month] \u201cMarch\u201d", "translated"},
      {"#: src/a.c:1 src/a.c:2\n#: src/b.c:3\n#: src/c.c:4", "\u201cUsage: %s\\n\u201d",
       "untranslated"},
      {"#: src/cal.c:13", "\u201cApril\u201d", "fuzzy"},
  };
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(RowText(row), QString::fromUtf8(rows[row].references));
    EXPECT_EQ(Source(row), QString::fromUtf8(rows[row].source));
    EXPECT_EQ(RowData(row, Qt::UserRole), QVariant(row));
    EXPECT_EQ(RowData(row, Qt::UserRole + 1).toString(), rows[row].state);
    EXPECT_EQ(RowData(row, Qt::AccessibleTextRole).toString(),
              QString::fromUtf8(rows[row].references) + '\n' + QString::fromUtf8(rows[row].source));
  }
  EXPECT_EQ(RowData(3, EntryListModel::kReferenceLinesRole), QVariant(3));
  EXPECT_EQ(RowData(1, Qt::ToolTipRole).toString(), "State: translated\nContext: abbrev. month");
  // The mark of each state is the one the state's icon shows.
  EXPECT_EQ(RowData(4, Qt::DecorationRole).value<QIcon>().cacheKey(),
            StateIcon(EntryState::kFuzzy).cacheKey());
  EXPECT_FALSE(RowData(5, Qt::DisplayRole).isValid()) << "no row past the last entry";
}

// Rows are as high as the style makes a row of the same lines with the same
// mark: the reference lines and the source line under them. A row of a
// million reference lines is as high as one of the lines it shows.
// A row's references are decoded once for all the times a view asks for
// them, and anew for the next catalog, whatever it holds in the same slot.
TEST_F(EntryListTest, ARowShowsTheReferencesOfTheCatalogOpenNow) {
  Open(kMonths);
  EXPECT_EQ(RowText(0), "#: src/cal.c:10");
  EXPECT_EQ(RowText(0), "#: src/cal.c:10");
  const std::string other = dir().File("other.po");
  WriteBytes(other, kHeader + "#: src/cal.c:99\nmsgid \"March\"\nmsgstr \"\"\n");
  OpenFile(other);
  QApplication::processEvents();
  EXPECT_EQ(RowText(0), "#: src/cal.c:99");
  OpenFile(path_);
  EXPECT_EQ(RowText(0), "#: src/cal.c:10");
}

TEST_F(EntryListTest, ARowIsAsHighAsTheLinesItShows) {
  std::string text = kHeader;
  std::string many;
  for (int line = 0; line < 1'000'000; ++line)
    many += "#: src/many.c:" + std::to_string(line) + "\n";
  for (int lines : {1, 2, 5}) {
    for (int line = 0; line < lines; ++line) text += "#: src/x.c:" + std::to_string(line) + "\n";
    text += "msgid \"" + std::to_string(lines) + " lines\"\nmsgstr \"x\"\n\n";
  }
  // Measured from its characters rather than its bytes.
  text += "#: src/\xd9\x85\xd9\x84\xd9\x81.c:1\n#: src/b.c:2\nmsgid \"arabic\"\nmsgstr \"x\"\n\n";
  text += many + "msgid \"many\"\nmsgstr \"x\"\n";
  Open(text);
  ASSERT_EQ(RowCount(), 5);

  // The same lines in a list of the style's own rows.
  QStandardItemModel plain;
  for (int row = 0; row < 5; ++row) {
    const QString shown = ShownRowText(RowText(row)) + '\n' + Source(row);
    auto* item = new QStandardItem(RowData(row, Qt::DecorationRole).value<QIcon>(), shown);
    plain.appendRow(item);
  }
  QListView styled;
  styled.setFont(List()->font());
  styled.setModel(&plain);
  styled.resize(List()->size());
  styled.show();
  QApplication::processEvents();
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(List()->visualRect(List()->model()->index(row, 0)).height(),
              styled.visualRect(plain.index(row, 0)).height());
  }
}

// A reference line wider than the list can be scrolled to its end; the
// source line, however long, is cut to the row and never widens the list.
TEST_F(EntryListTest, OnlyReferencesWidenTheList) {
  const std::string long_msgid(300, 'm');
  Open(kHeader + "#: src/a.c:1\nmsgid \"" + long_msgid + "\"\nmsgstr \"\"\n\n#: src/b.c:2\n" +
       "msgid \"b\"\nmsgstr \"\"\n");
  QApplication::processEvents();
  EXPECT_EQ(List()->horizontalScrollBar()->maximum(), 0);

  const std::string reference = "#: src/" + std::string(200, 'r') + ".c:1";
  WriteBytes(path_, kHeader + reference + "\nmsgid \"a\"\nmsgstr \"\"\n");
  OpenFile(path_);
  QApplication::processEvents();
  QScrollBar* bar = List()->horizontalScrollBar();
  const int needs = List()->fontMetrics().horizontalAdvance(QString::fromStdString(reference));
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_GE(bar->maximum() + List()->viewport()->width(), needs);
}

// The list's own way of drawing rows, counting how often it measures one.
class CountingDelegate : public EntryRowDelegate {
 public:
  using EntryRowDelegate::EntryRowDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ++measured;
    return EntryRowDelegate::sizeHint(option, index);
  }
  mutable int measured = 0;
};

// Storing a translation and turning the fuzzy flag each change the row of the
// entry alone: nothing is listed again, and no more rows are measured than
// the list shows.
TEST_F(EntryListTest, StoringOrTurningTheFlagChangesOneRow) {
  std::string text = kMonths;
  for (int i = 0; i < 1000; ++i)
    text += "\n#: src/more.c:" + std::to_string(i) + "\nmsgid \"m" + std::to_string(i) +
            "\"\nmsgstr \"\"\n";
  Open(text);
  auto* delegate = new CountingDelegate(List());
  List()->setItemDelegate(delegate);
  QApplication::processEvents();
  ASSERT_GT(delegate->measured, 0);
  delegate->measured = 0;
  QAbstractItemModel* model = List()->model();
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(model, &QAbstractItemModel::modelReset);
  QSignalSpy laid_out(model, &QAbstractItemModel::layoutChanged);
  auto only_row = [&](int row) {
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), row);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), row);
    changed.clear();
  };

  TypeTranslation("Mars");
  Click("Command2");
  QApplication::processEvents();
  only_row(0);
  EXPECT_EQ(RowData(0, Qt::UserRole + 1).toString(), "translated");

  SetCurrentRow(4);
  changed.clear();
  Trigger("mnu_fuzzy");
  QApplication::processEvents();
  only_row(4);
  EXPECT_EQ(RowData(4, Qt::UserRole + 1).toString(), "translated");
  EXPECT_EQ(RowData(4, Qt::DecorationRole).value<QIcon>().cacheKey(),
            StateIcon(EntryState::kTranslated).cacheKey());
  EXPECT_TRUE(reset.isEmpty());
  EXPECT_TRUE(laid_out.isEmpty());
  EXPECT_LT(delegate->measured, 200) << "every row was measured again";
}

// An entry without reference lines shows its source line in the row itself,
// one line high, and is found and described as any other.
TEST_F(EntryListTest, AnEntryWithoutReferencesShowsItsSourceLine) {
  Open(kHeader +
       "#: src/cal.c:10\nmsgid \"March\"\nmsgstr \"\"\n\n"
       "# the short form\nmsgctxt \"abbrev. month\"\nmsgid \"May\"\nmsgstr \"\"\n\n"
       "msgid \"\"\n\"Afghanistan\\n\"\n\"and more\"\nmsgstr \"Afghanistan\"\n");
  ASSERT_EQ(RowCount(), 3);
  EXPECT_EQ(RowText(1), "[abbrev. month] \u201cMay\u201d");
  EXPECT_EQ(RowText(2), "\u201cAfghanistan\\n\u201d");
  EXPECT_EQ(RowData(2, Qt::AccessibleTextRole).toString(), RowText(2));
  EXPECT_EQ(RowData(1, EntryListModel::kReferenceLinesRole), QVariant(0));
  EXPECT_EQ(RowData(1, Qt::ToolTipRole).toString(),
            "State: untranslated\nContext: abbrev. month\n# the short form");
  const int one_line = List()->visualRect(List()->model()->index(1, 0)).height();
  EXPECT_LT(one_line, List()->visualRect(List()->model()->index(0, 0)).height());
  EXPECT_EQ(one_line, List()->visualRect(List()->model()->index(2, 0)).height());

  Find<QLineEdit>("T_Find")->setText("afghan");
  Trigger("mnu_findnext");
  EXPECT_EQ(CurrentRow(), 2);
  Find<QLineEdit>("T_Find")->setText("may");
  Trigger("mnu_findnext");
  EXPECT_EQ(CurrentRow(), 1);
  EXPECT_EQ(Text1(), "May");
}

// The find bar's clear button shows while there is text to clear, and clears it.
TEST_F(EntryListTest, TheFindBarsClearButtonShowsOnlyWithText) {
  Open(kMonths);
  auto* find = Find<QLineEdit>("T_Find");
  auto* clear = find->findChild<QAction*>("T_FindClear");
  ASSERT_NE(clear, nullptr);
  auto button = [find] {
    for (QToolButton* b : find->findChildren<QToolButton*>())
      if (b->defaultAction() && b->defaultAction()->objectName() == "T_FindClear") return b;
    return static_cast<QToolButton*>(nullptr);
  };
  ASSERT_NE(button(), nullptr);
  EXPECT_FALSE(button()->isVisible());
  find->setText("March");
  EXPECT_TRUE(button()->isVisible());
  EXPECT_EQ(button()->text(), "") << "a caption would be cut in so small a button";
  clear->trigger();
  EXPECT_EQ(find->text(), "");
  EXPECT_FALSE(button()->isVisible());
}

// What polib reads in a catalog: for each entry but the obsolete ones, in
// file order, whether it has reference lines and its msgctxt (null when
// none); and how many obsolete entries there are.
struct PolibEntries {
  QJsonArray entries;
  int obsolete = -1;
};

PolibEntries ReadWithPolib(const std::string& path) {
  QProcess python;
  python.start(QStringLiteral(TRANSLATE_ORACLE_PYTHON),
               {"-c",
                "import json, polib, sys\n"
                "po = polib.pofile(sys.argv[1])\n"
                "entries = [[bool(e.occurrences), e.msgctxt] for e in po if not e.obsolete]\n"
                "print(json.dumps({'entries': entries, 'obsolete': len(po.obsolete_entries())}))\n",
                QString::fromStdString(path)});
  python.waitForFinished(60000);
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  return {read["entries"].toArray(), read["obsolete"].toInt(-1)};
}

class RealCatalogListTest : public EntryListTest,
                            public ::testing::WithParamInterface<const char*> {};

// Every entry polib sees is a row, in file order; a row without references
// shows its source line instead; contexts tell rows apart; and the status bar
// counts the obsolete entries kept as they stand.
TEST_P(RealCatalogListTest, ListsEveryEntryPolibSees) {
  const std::string path = TRANSLATE_SOURCE_DIR "/../shared/catalogs/" + std::string(GetParam());
  const PolibEntries polib = ReadWithPolib(path);
  ASSERT_GT(polib.entries.size(), 0);
  WriteSettings("French", "UTF-8", "False");
  Start();
  OpenFile(path);
  ASSERT_TRUE(messages().empty()) << messages().front().toStdString();
  ASSERT_EQ(RowCount(), polib.entries.size());
  EXPECT_EQ(Find<QLabel>("Label4")->text(), QString("Messages= %1").arg(polib.entries.size()));
  const QString status = form().statusBar()->currentMessage();
  const QString obsolete = QString("Obsolete entries kept as they stand: %1").arg(polib.obsolete);
  EXPECT_EQ(status.contains(obsolete), polib.obsolete > 0) << status.toStdString();
  EXPECT_FALSE(status.contains("Obsolete entries kept as they stand: 0"));
  int without_references = 0;
  for (int row = 0; row < RowCount(); ++row) {
    const QJsonArray entry = polib.entries[row].toArray();
    const bool referenced = entry[0].toBool();
    const QString text = RowText(row);
    ASSERT_EQ(RowData(row, EntryListModel::kReferenceLinesRole).toInt() > 0, referenced) << row;
    if (!referenced) {
      ++without_references;
      ASSERT_EQ(text, Source(row)) << row;
    } else {
      ASSERT_TRUE(text.startsWith("#:")) << row << ": " << text.toStdString();
    }
    const QString context = entry[1].toString();
    if (entry[1].isNull()) {
      ASSERT_TRUE(Source(row).startsWith(QChar(0x201C))) << row;
    } else if (!context.contains('\\') && !context.contains('\n')) {
      ASSERT_TRUE(Source(row).startsWith('[' + context + "] ")) << row;
    }
  }
  RecordProperty("without_references", without_references);
}

INSTANTIATE_TEST_SUITE_P(Catalogs, RealCatalogListTest,
                         ::testing::Values("gcc-fr.po", "inkscape-fr.po", "iso_639-3-fr.po",
                                           "postgres-ru.po", "gimp-ar.po"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
