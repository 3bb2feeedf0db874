// The editor as the desktop starts it: a catalog named on the command line,
// a file dropped on the window, and the icon its windows show.

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "5_ui/desktop_start.h"
#include "5_ui/entry_list_view.h"
#include "5_ui/open_request.h"
#include "tests/catalogs/test_catalogs.h"
#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

namespace fs = std::filesystem;

// Arabic, as most of the editor's users translate, with a comment on the
// first entry so that Label5 shows it.
const std::string kArabic =
    "# Arabic translation of the menus.\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Language: ar\\n\"\n"
    "\n"
    "#: src/menu.c:10 src/toolbar.c:4\n"
    "#. File menu\n"
    "msgid \"Open\"\n"
    "msgstr \"فتح\"\n"
    "\n"
    "#: src/menu.c:11\n"
    "msgid \"Save\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: src/menu.c:12\n"
    "msgid \"Quit\"\n"
    "msgstr \"خروج\"\n";

// A catalog that holds no entry besides its header, which File > Open
// refuses.
const std::string kNoReferences =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\n"
    "#~ msgid \"Open\"\n"
    "#~ msgstr \"Ouvrir\"\n";

const char kUsage[] = "Usage: translate [FILE]\n";

// Everything File > Open leaves behind that a translator can see, and the
// file that Save would write.
struct Seen {
  std::vector<std::string> messages;
  std::vector<std::string> rows;
  int current_row = -1;
  std::string text1, text2, label4, label5, po_path;
  bool text2_enabled = false;
  bool buttons_enabled = false;

  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "messages {";
  for (const auto& message : seen.messages) *out << " '" << message << "'";
  *out << " } " << seen.rows.size() << " rows {";
  for (size_t row = 0; row < seen.rows.size() && row < 4; ++row)
    *out << " '" << seen.rows[row] << "'";
  *out << " } current " << seen.current_row << " text1 '" << seen.text1 << "' text2 '" << seen.text2
       << "' label4 '" << seen.label4 << "' label5 '" << seen.label5 << "' path '" << seen.po_path
       << "' text2 enabled " << seen.text2_enabled << " buttons enabled " << seen.buttons_enabled;
}

// Sends a drag of `mime` to where Qt delivers it over `window` at `pos`: the
// deepest widget there that takes drops, or the window. When the drag is
// taken it is dropped there. Returns the action the drop was taken with, or
// nothing when the drag or the drop was refused.
std::optional<Qt::DropAction> DragAndDrop(QWidget* window, QPoint pos, const QMimeData& mime,
                                          Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction,
                                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = window->childAt(pos);
  while (target && target != window && !target->acceptDrops()) target = target->parentWidget();
  if (!target) target = window;
  const QPoint local = target->mapFrom(window, pos);

  QDragEnterEvent enter(local, offered, &mime, Qt::LeftButton, modifiers);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return std::nullopt;
  QDragMoveEvent move(local, offered, &mime, Qt::LeftButton, modifiers);
  QApplication::sendEvent(target, &move);
  if (!move.isAccepted()) return std::nullopt;
  QDropEvent drop(QPointF(local), offered, &mime, Qt::LeftButton, modifiers);
  QApplication::sendEvent(target, &drop);
  if (!drop.isAccepted()) return std::nullopt;
  return drop.dropAction();
}

class DesktopStartTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WriteSettings();
    arabic_ = dir().File("قائمة.po");
    WriteBytes(arabic_, kArabic);
    no_references_ = dir().File("plain.po");
    WriteBytes(no_references_, kNoReferences);
    missing_ = dir().File("missing.po");
  }

  Seen Look() {
    Seen seen;
    for (const QString& message : messages()) seen.messages.push_back(message.toStdString());
    for (int row = 0; row < RowCount(); ++row) seen.rows.push_back(RowText(row).toStdString());
    seen.current_row = CurrentRow();
    seen.text1 = Text1().toStdString();
    seen.text2 = Text2().toStdString();
    seen.label4 = Find<QLabel>("Label4")->text().toStdString();
    seen.label5 = Find<QLabel>("Label5")->text().toStdString();
    seen.po_path = form().catalog().PoPath;
    seen.text2_enabled = Find<QPlainTextEdit>("Text2")->isEnabled();
    seen.buttons_enabled = true;
    for (const char* name : {"BFirst", "BPrev", "BNext", "BLast"})
      seen.buttons_enabled = seen.buttons_enabled && Find<QPushButton>(name)->isEnabled();
    return seen;
  }

  // What a start with no argument followed by File > Open of `path` shows;
  // an empty path cancels the chooser.
  Seen SeenAfterMenuOpen(const std::string& path) {
    const size_t earlier = messages().size();
    Start();
    OpenFile(path);
    Seen seen = Look();
    seen.messages.erase(seen.messages.begin(), seen.messages.begin() + earlier);
    return seen;
  }

  Seen SeenAfterStart(const QStringList& arguments) {
    const size_t earlier = messages().size();
    Start(arguments);
    Seen seen = Look();
    seen.messages.erase(seen.messages.begin(), seen.messages.begin() + earlier);
    return seen;
  }

  // A drag of files; `as_text` adds their paths as plain text too, as some
  // file managers offer them.
  static QMimeData* Files(const std::vector<QString>& paths, bool as_text = false) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    QStringList names;
    for (const QString& path : paths) {
      urls.append(QUrl::fromLocalFile(path));
      names.append(path);
    }
    mime->setUrls(urls);
    if (as_text) mime->setText(names.join(QLatin1Char('\n')));
    return mime;
  }

  // Where a drop lands on the named child of the window, in window terms.
  QPoint Over(const char* name) {
    QWidget* widget = form().findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget->mapTo(&form(), widget->rect().center());
  }

  std::string arabic_, no_references_, missing_;
};

TEST(CommandLineTest, NamesOneCatalogOrIsRefused) {
  const QString cwd = QDir::currentPath();
  struct Case {
    QStringList arguments;
    QString catalog;
    bool well_formed;
  };
  const Case cases[] = {
      {{}, "", true},
      {{"three.po"}, cwd + "/three.po", true},
      {{"/srv/po/ar.po"}, "/srv/po/ar.po", true},
      {{"../po/ar.po"}, cwd + "/../po/ar.po", true},
      {{"  spaced name.po "}, cwd + "/  spaced name.po ", true},
      {{"عربي.po"}, cwd + "/عربي.po", true},
      {{""}, "", true},
      {{"   "}, "", true},
      {{"\t"}, cwd + "/\t", true},
      {{" \t "}, cwd + "/ \t ", true},
      {{"\n"}, cwd + "/\n", true},
      {{"\u00a0"}, cwd + "/\u00a0", true},
      {{"--", "-x.po"}, cwd + "/-x.po", true},
      {{"--"}, "", true},
      {{"--", "--"}, cwd + "/--", true},
      {{"a.po", "b.po"}, "", false},
      {{"--", "a.po", "b.po"}, "", false},
      {{"--help"}, "", false},
      {{"-h"}, "", false},
      {{"a.po", "--help"}, "", false},
      {{"--version", "a.po"}, "", false},
      {{"-"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(QStringLiteral(" | ")).toStdString());
    const CommandLineRequest request = ReadCommandLine(c.arguments);
    EXPECT_EQ(request.catalog.toStdString(), c.catalog.toStdString());
    EXPECT_EQ(request.well_formed, c.well_formed);
  }
  EXPECT_EQ(UsageLine().toStdString() + "\n", kUsage);
}

// `strings` as main() is given them: pointers to each, then a null one.
std::vector<char*> ArgvOf(std::vector<std::string>& strings) {
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

// Qt reads its options anywhere on the command line; what follows "--" is
// taken out before it can, and what comes before is left for it.
TEST(CommandLineTest, WhatFollowsDashesIsKeptFromQt) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> left;
    QStringList taken;
  };
  const Case cases[] = {
      {{"translate", "--", "-reverse"}, {"translate"}, {"--", "-reverse"}},
      {{"translate", "-platform", "offscreen", "--", "-title"},
       {"translate", "-platform", "offscreen"},
       {"--", "-title"}},
      {{"translate", "--", "--"}, {"translate"}, {"--", "--"}},
      {{"translate", "-reverse", "a.po"}, {"translate", "-reverse", "a.po"}, {}},
      {{"translate", "--"}, {"translate"}, {"--"}},
      {{"translate", "--", "عربي.po"}, {"translate"}, {"--", "عربي.po"}},
      {{"translate"}, {"translate"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> strings = c.argv;
    SCOPED_TRACE(::testing::PrintToString(strings));
    std::vector<char*> argv = ArgvOf(strings);
    int argc = static_cast<int>(c.argv.size());
    const QStringList taken = TakeArgumentsAfterDashes(argc, argv.data());
    EXPECT_EQ(taken, c.taken);
    ASSERT_EQ(argc, static_cast<int>(c.left.size()));
    for (int i = 0; i < argc; ++i) EXPECT_EQ(argv[i], c.left[i]);
    EXPECT_EQ(argv[argc], nullptr);
    EXPECT_EQ(ReadCommandLine(taken).well_formed, true);
  }
}

// The catalog read while Qt starts is the one the command line names, or
// none where Qt may yet take an argument as one of its options.
TEST(CommandLineTest, TheCatalogReadAtStartIsTheOneNamed) {
  const std::string cwd = QDir::currentPath().toStdString();
  struct Case {
    std::vector<std::string> argv;
    QStringList after_dashes;
    std::string read;
  };
  const Case cases[] = {
      {{"translate", "a.po"}, {}, cwd + "/a.po"},
      {{"translate", "/srv/po/عربي.po"}, {}, "/srv/po/عربي.po"},
      {{"translate"}, {"--", "-x.po"}, cwd + "/-x.po"},
      {{"translate"}, {}, ""},
      {{"translate", "   "}, {}, ""},
      {{"translate", "a.po", "b.po"}, {}, ""},
      {{"translate", "-reverse", "a.po"}, {}, ""},
      {{"translate", "a.po", "-platform", "xcb"}, {}, ""},
      {{"translate", "--help"}, {}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> strings = c.argv;
    SCOPED_TRACE(::testing::PrintToString(strings));
    std::vector<char*> argv = ArgvOf(strings);
    EXPECT_EQ(CatalogToReadAtStart(static_cast<int>(c.argv.size()), argv.data(), c.after_dashes),
              c.read);
  }
}

// A name is the file the system finds under it: ".." after a link to a
// folder leads to the parent of the folder linked to, not back to where the
// link is, so the name is not tidied up.
TEST(CommandLineTest, NamesTheFileTheSystemFinds) {
  TempDir dir;
  fs::create_directories(dir.path() / "real" / "sub");
  fs::create_directory_symlink(dir.path() / "real" / "sub", dir.path() / "link");
  WriteBytes(dir.File("real/a.po"), "linked");
  WriteBytes(dir.File("a.po"), "beside the link");
  const QString cwd = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path().string())));
  for (const std::string& name :
       {dir.File("link/../a.po"), std::string("link/../a.po"), std::string("./link/../a.po")}) {
    SCOPED_TRACE(name);
    const CommandLineRequest request = ReadCommandLine({QString::fromStdString(name)});
    EXPECT_TRUE(fs::equivalent(request.catalog.toStdString(), dir.File("real/a.po")))
        << request.catalog.toStdString();
  }
  QDir::setCurrent(cwd);
}

TEST(DroppedCatalogTest, OnlyOneLocalFileThatIsNoFolder) {
  TempDir dir;
  WriteBytes(dir.File("a.po"), "");
  const QString file = QString::fromStdString(dir.File("a.po"));
  const QString folder = QString::fromStdString(dir.path().string());
  struct Case {
    const char* what;
    QList<QUrl> urls;
    std::optional<QString> path;
  };
  const Case cases[] = {
      {"one file", {QUrl::fromLocalFile(file)}, file},
      {"a missing file, for Open to report",
       {QUrl::fromLocalFile(folder + "/gone.po")},
       folder + "/gone.po"},
      {"two files", {QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)}, std::nullopt},
      {"a folder", {QUrl::fromLocalFile(folder)}, std::nullopt},
      {"a remote address", {QUrl("https://example.org/a.po")}, std::nullopt},
      {"a remote file", {QUrl("sftp://host/a.po")}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DroppedCatalog(c.urls), c.path);
  }
}

// Each command line gives what File > Open gives for the same file, and a
// command line that is not `translate [FILE]` gives what a cancelled File >
// Open gives, with the usage line on stderr.
TEST_F(DesktopStartTest, CommandLineOpensAsFileOpenDoes) {
  struct Case {
    const char* what;
    QStringList arguments;
    std::string menu_choice;
    std::vector<std::string> messages;
    size_t rows;
    bool usage;
  };
  const QString arabic = QString::fromStdString(arabic_);
  const std::string folder = dir().File("po");
  fs::create_directory(folder);
  const Case cases[] = {
      {"no argument", {}, "", {}, 0, false},
      {"a good file", {arabic}, arabic_, {}, 3, false},
      {"a good file named from the working folder", {"قائمة.po"}, arabic_, {}, 3, false},
      {"a missing file",
       {QString::fromStdString(missing_)},
       missing_,
       {"File not found"},
       0,
       false},
      {"a file without entries",
       {QString::fromStdString(no_references_)},
       no_references_,
       {"file format error"},
       0,
       false},
      {"a folder", {QString::fromStdString(folder)}, folder, {"File not found"}, 0, false},

      {"two arguments", {arabic, arabic}, "", {}, 0, true},
      {"an option", {"--help"}, "", {}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Seen by_menu = SeenAfterMenuOpen(c.menu_choice);
    const Seen at_start = SeenAfterStart(c.arguments);
    EXPECT_EQ(at_start, by_menu);
    EXPECT_EQ(at_start.messages, c.messages);
    EXPECT_EQ(at_start.rows.size(), c.rows);
    EXPECT_EQ(start_errors(), c.usage ? kUsage : "");
    EXPECT_TRUE(form().isVisible());
    EXPECT_TRUE(form().windowState() & Qt::WindowMaximized);
  }
}

// A catalog of many entries is listed whole, as File > Open lists it.
TEST_F(DesktopStartTest, ALargeCatalogIsListedWhole) {
  const std::string full = dir().File("full.po");
  WriteBytes(full, ManyEntries(2001));
  const Seen seen = SeenAfterStart({QString::fromStdString(full)});
  EXPECT_EQ(seen.messages, std::vector<std::string>{});
  EXPECT_EQ(seen.rows.size(), 2001u);
  EXPECT_EQ(seen.po_path, full);
  EXPECT_EQ(seen.label4, "Messages= 2001");
}

// A large catalog opened at start-up lays out the rows that fill the list
// before the window shows, and every other row once it has painted; whatever
// needs a row further down before then finds every row in its place: End,
// Page Down and ">>" show and select the row they reach, and the list ends up
// laid out as if every row had been laid out at once.
TEST_F(DesktopStartTest, EveryRowIsInPlaceWhenFirstNeeded) {
  constexpr int kEntries = 3000;
  const std::string large = dir().File("large.po");
  WriteBytes(large, ManyEntries(kEntries));
  struct Case {
    const char* what;
    std::function<void(Form1&, QListView*)> act;
    int row;  // the row selected after it; -1: any row below the first
  };
  const Case cases[] = {
      {"the paint alone", [](Form1&, QListView*) {}, 0},
      {"End", [](Form1&, QListView* list) { QTest::keyClick(list, Qt::Key_End); }, kEntries - 1},
      {"Page Down", [](Form1&, QListView* list) { QTest::keyClick(list, Qt::Key_PageDown); }, -1},
      {">>", [](Form1& form, QListView*) { form.findChild<QPushButton*>("BLast")->click(); },
       kEntries - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Form1 form;
    std::ostringstream errors;
    StartEditor(form, {QString::fromStdString(large)}, errors);
    auto* list = form.findChild<EntryListView*>("LMod");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), kEntries);
    EXPECT_TRUE(list->TopRowsOnly()) << "the window shows before the rows below are measured";
    const QRect second = list->visualRect(list->model()->index(1, 0));
    EXPECT_FALSE(second.isEmpty());

    c.act(form, list);
    const QModelIndex current = list->currentIndex();
    if (c.row >= 0)
      EXPECT_EQ(current.row(), c.row);
    else
      EXPECT_GT(current.row(), 0);
    EXPECT_EQ(form.session().ShownSlot(), current.row());
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(current)))
        << "the row reached is in sight";

    for (int tries = 0; tries < 400 && list->TopRowsOnly(); ++tries) {
      QApplication::processEvents();
      QThread::msleep(5);
    }
    EXPECT_FALSE(list->TopRowsOnly()) << "every row is laid out once the window has painted";
    const int scroll = list->verticalScrollBar()->value();
    const int maximum = list->verticalScrollBar()->maximum();
    list->scrollToTop();
    const QRect second_now = list->visualRect(list->model()->index(1, 0));
    EXPECT_EQ(second_now.top(), second.top());
    EXPECT_EQ(second_now.height(), second.height());
    list->doItemsLayout();
    EXPECT_EQ(list->verticalScrollBar()->maximum(), maximum);
    EXPECT_GT(maximum, 0);
    if (c.row == kEntries - 1) {
      EXPECT_EQ(scroll, maximum) << "the list scrolled to its end";
    }
  }
}

TEST_F(DesktopStartTest, GoodFileIsShownWithItsFirstEntry) {
  const Seen seen = SeenAfterStart({QString::fromStdString(arabic_)});
  const Seen expected{{},
                      {"#: src/menu.c:10 src/toolbar.c:4", "#: src/menu.c:11", "#: src/menu.c:12"},
                      0,
                      "Open",
                      "فتح",
                      "Messages= 3",
                      "#. File menu",
                      arabic_,
                      true,
                      true};
  EXPECT_EQ(seen, expected);
}

// The window is shown once, maximized, and already holds the catalog then.
TEST_F(DesktopStartTest, WindowShowsOnceWithTheCatalogOpen) {
  struct ShowWatch : QObject {
    int shows = 0;
    int rows_when_shown = -1;
    bool maximized_when_shown = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* window = qobject_cast<Form1*>(watched);
      if (window && event->type() == QEvent::Show) {
        ++shows;
        rows_when_shown = window->findChild<QListView*>("LMod")->model()->rowCount();
        maximized_when_shown = window->windowState() & Qt::WindowMaximized;
      }
      return false;
    }
  } watch;
  qApp->installEventFilter(&watch);
  Start({QString::fromStdString(arabic_)});
  QApplication::processEvents();
  qApp->removeEventFilter(&watch);
  EXPECT_EQ(watch.shows, 1);
  EXPECT_EQ(watch.rows_when_shown, 3);
  EXPECT_TRUE(watch.maximized_when_shown);
}

// A first start in a folder runs the first-run dialog before the file opens,
// and the settings go to the working folder, never beside the catalog.
TEST_F(DesktopStartTest, FirstRunComesBeforeTheFile) {
  fs::remove(dir().File("Trans.cfg"));
  fs::create_directory(dir().path() / "po");
  const std::string catalog = dir().File("po/ar.po");
  WriteBytes(catalog, kArabic);
  bool list_empty_in_dialog = false;
  OnNextDialog([&](QWidget* dialog) {
    list_empty_in_dialog = RowCount() == 0;
    CloseDialog(dialog, Close::kCancel);
  });
  Start({QString::fromStdString(catalog)});
  EXPECT_EQ(messages(),
            std::vector<QString>{"configuration file didn't exist and will be generated "});
  EXPECT_TRUE(list_empty_in_dialog);
  EXPECT_EQ(Look().rows.size(), 3u);
  EXPECT_TRUE(fs::exists(dir().path() / "Trans.cfg"));
  EXPECT_FALSE(fs::exists(dir().path() / "po" / "Trans.cfg"));
}

// One local file dropped anywhere on the window opens as File > Open opens
// it, and only once the drop is over.
TEST_F(DesktopStartTest, DroppedFileOpensAsFileOpenDoes) {
  struct Case {
    const char* what;
    std::string path;
  };
  for (const Case& c : {Case{"a good file", arabic_}, Case{"a missing file", missing_},
                        Case{"a file without entries", no_references_}}) {
    for (const char* over :
         {"Form1", "LMod", "Text1", "Text2", "Label4", "FButtons", "T_Find", "StatusBar"})
      for (const bool as_text : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + " over " + over + (as_text ? ", also as text" : ""));
        const Seen by_menu = SeenAfterMenuOpen(c.path);
        const size_t earlier = messages().size();
        Start();
        std::unique_ptr<QMimeData> mime(Files({QString::fromStdString(c.path)}, as_text));
        const QPoint pos =
            std::string(over) == "Form1" ? QPoint(2, form().height() - 2) : Over(over);
        EXPECT_EQ(DragAndDrop(&form(), pos, *mime), Qt::CopyAction);
        EXPECT_EQ(messages().size(), earlier) << "opened while the drop was still going on";
        EXPECT_EQ(RowCount(), 0) << "opened while the drop was going on";
        QApplication::processEvents();
        Seen dropped = Look();
        dropped.messages.erase(dropped.messages.begin(), dropped.messages.begin() + earlier);
        EXPECT_EQ(dropped, by_menu);
        EXPECT_EQ(Find<QLineEdit>("T_Find")->text(), "")
            << "the file's name went into the find field";
      }
  }
}

TEST_F(DesktopStartTest, OtherDropsAreRefused) {
  Start({QString::fromStdString(arabic_)});
  const Seen before = Look();
  const QString arabic = QString::fromStdString(arabic_);
  const QString folder = QString::fromStdString(dir().path().string());

  struct Case {
    const char* what;
    std::unique_ptr<QMimeData> mime;
    Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
  };
  std::vector<Case> cases;
  cases.push_back({"two files", std::unique_ptr<QMimeData>(Files({arabic, arabic}))});
  cases.push_back({"a folder", std::unique_ptr<QMimeData>(Files({folder}))});
  auto remote = std::make_unique<QMimeData>();
  remote->setUrls({QUrl("https://example.org/ar.po")});
  cases.push_back({"a remote address", std::move(remote)});
  // Taken as a move, the program it came from would delete the file.
  cases.push_back(
      {"a file offered only to move", std::unique_ptr<QMimeData>(Files({arabic})), Qt::MoveAction});
  auto text = std::make_unique<QMimeData>();
  text->setText(arabic);
  cases.push_back({"a file's name as text", std::move(text)});

  for (const Case& c : cases) {
    for (const char* over : {"LMod", "Text1", "Text2", "Label4", "T_Find"}) {
      // Text dropped into the translation box or the find field is ordinary
      // editing.
      const std::string box = over;
      if (!c.mime->hasUrls() && (box == "Text2" || box == "T_Find")) continue;
      SCOPED_TRACE(std::string(c.what) + " over " + over);
      EXPECT_EQ(DragAndDrop(&form(), Over(over), *c.mime, c.offered), std::nullopt);
      QApplication::processEvents();
      EXPECT_EQ(Look(), before);
    }
  }
}

// A drop asks first about work that would be lost, as File > Open does, and
// opens nothing when the translator cancels.
TEST_F(DesktopStartTest, DropAsksBeforeWorkIsLost) {
  const QString unstored = "This translation was changed but not stored. Store it?";
  const QString unsaved = "There are translations that have not been saved. Save them?";
  const std::string other = dir().File("other.po");
  WriteBytes(other, kArabic);
  struct Case {
    const char* what;
    bool store;  // an edit stored with Save Message before the last edit
    std::vector<MsgAnswer> answers;
    std::vector<QString> asked;
    bool opened;
  };
  const Case cases[] = {
      {"an edit, cancelled", false, {MsgAnswer::kCancel}, {unstored}, false},
      {"an edit, dropped", false, {MsgAnswer::kNo}, {unstored}, true},
      {"a stored translation, cancelled",
       true,
       {MsgAnswer::kNo, MsgAnswer::kCancel},
       {unstored, unsaved},
       false},
      {"a stored translation, discarded",
       true,
       {MsgAnswer::kNo, MsgAnswer::kNo},
       {unstored, unsaved},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start({QString::fromStdString(arabic_)});
    if (c.store) {
      TypeTranslation("افتح");
      Click("Command2");
    }
    TypeTranslation("يفتح");
    const size_t earlier = messages().size();
    for (MsgAnswer answer : c.answers) Answer(answer);
    std::unique_ptr<QMimeData> mime(Files({QString::fromStdString(other)}));
    EXPECT_EQ(DragAndDrop(&form(), Over("LMod"), *mime), Qt::CopyAction);
    QApplication::processEvents();
    EXPECT_EQ(std::vector<QString>(messages().begin() + earlier, messages().end()), c.asked);
    EXPECT_EQ(form().catalog().PoPath, c.opened ? other : arabic_);
    EXPECT_EQ(Text2(), c.opened ? "فتح" : "يفتح");
  }
}

// A drag that proposes a move (Shift held) is taken as a copy, so the file
// stays where it was dragged from.
TEST_F(DesktopStartTest, DropIsTakenAsACopy) {
  Start();
  std::unique_ptr<QMimeData> mime(Files({QString::fromStdString(arabic_)}));
  EXPECT_EQ(
      DragAndDrop(&form(), Over("LMod"), *mime, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier),
      Qt::CopyAction);
  QApplication::processEvents();
  EXPECT_EQ(Look().rows.size(), 3u);
  EXPECT_TRUE(fs::exists(arabic_));
}

// The settings are Trans.cfg alone: Qt's file chooser, closed, leaves no
// settings file of its own in the user's configuration folder.
TEST_F(DesktopStartTest, TheFileChooserKeepsNoSettings) {
  TempDir config;
  const QByteArray old_config = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
  SetUpApplication();
  Start();
  for (const QFileDialog::AcceptMode mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
    auto* chooser = new QFileDialog(&form(), "Open File", QString::fromStdString(dir().File("")));
    chooser->setAcceptMode(mode);
    chooser->show();
    QApplication::processEvents();
    chooser->reject();
    delete chooser;
  }
  if (old_config.isNull())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", old_config);
  std::vector<std::string> made;
  for (const auto& entry : fs::recursive_directory_iterator(config.path()))
    made.push_back(entry.path().filename().string());
  EXPECT_TRUE(made.empty()) << ::testing::PrintToString(made);
}

// The icon is drawn from the SVG built into the program: Qt's SVG plugin must
// be there, and the picture must not come out empty. It comes once the window
// has painted.
TEST_F(DesktopStartTest, WindowShowsTheEditorsIcon) {
  SetUpApplication();
  Start();
  for (int tries = 0; tries < 200 && form().windowIcon().isNull(); ++tries) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
  EXPECT_TRUE(QImageReader::supportedImageFormats().contains("svg"));
  EXPECT_EQ(QApplication::desktopFileName().toStdString(), kDesktopId);
  for (int size : {16, 48, 256}) {
    SCOPED_TRACE(size);
    const QImage image = form().windowIcon().pixmap(size, size).toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), size);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) == 255;
    EXPECT_GT(opaque, size * size / 3);
  }
}

// The overflow buttons of the menu bar and of the find bar are made without
// their arrow, which they get once the window has painted: hidden until the
// window is too narrow for a bar, they then show it.
TEST_F(DesktopStartTest, OverflowButtonsGetTheirArrowOnceTheWindowHasPainted) {
  SetUpApplication();
  Start();
  for (int tries = 0; tries < 200 && form().windowIcon().isNull(); ++tries) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
  for (const char* name : {"qt_menubar_ext_button", "qt_toolbar_ext_button"}) {
    SCOPED_TRACE(name);
    const auto buttons = form().findChildren<QToolButton*>(QString::fromLatin1(name));
    ASSERT_FALSE(buttons.isEmpty());
    for (QToolButton* button : buttons) {
      const QImage arrow = button->icon().pixmap(16, 16).toImage();
      ASSERT_FALSE(arrow.isNull());
      int drawn = 0;
      for (int y = 0; y < arrow.height(); ++y)
        for (int x = 0; x < arrow.width(); ++x) drawn += qAlpha(arrow.pixel(x, y)) > 0;
      EXPECT_GT(drawn, 0);
    }
  }
}

}  // namespace
