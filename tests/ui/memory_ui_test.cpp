#include <sqlite3.h>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <sstream>

#include "4_memory/entry_query.h"
#include "4_memory/po_escape.h"
#include "4_memory/sqlite_store.h"
#include "4_memory/translation_memory.h"
#include "4_session/editing_session.h"
#include "5_ui/desktop_start.h"
#include "5_ui/suggest_panel.h"
#include "tests/ui/ui_harness.h"

namespace {

const std::string kCatalogs = TRANSLATE_SOURCE_DIR "/../shared/catalogs";

// A PO string literal of `text` (UTF-8 as gettext reads it).
std::string Quoted(const std::string& text) {
  std::string escaped = EscapeForBox(text);
  for (std::size_t at = 0; (at = escaped.find("\r\n", at)) != std::string::npos;)
    escaped.replace(at, 2, "\"\n\"");
  return "\"" + escaped + "\"";
}

void Compile(const std::string& po, const std::string& mo) {
  WriteBytes(mo + ".po", po);
  QProcess msgfmt;
  msgfmt.start("msgfmt", {"-o", QString::fromStdString(mo), QString::fromStdString(mo + ".po")});
  ASSERT_TRUE(msgfmt.waitForFinished(30000));
  ASSERT_EQ(msgfmt.exitCode(), 0) << msgfmt.readAllStandardError().toStdString();
}

// From construction on, every connection the process opens to the database
// at `path` may not make it grow: SQLite fails each write that needs another
// page with SQLITE_FULL, as on a full disk. It goes through SQLite's own hook
// for new connections, so that the window's memory is opened as always.
class FullMemoryDisk {
 public:
  explicit FullMemoryDisk(const std::string& path) {
    Path() = std::filesystem::weakly_canonical(path).string();
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Limit));
  }
  ~FullMemoryDisk() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Limit)); }
  FullMemoryDisk(const FullMemoryDisk&) = delete;
  FullMemoryDisk& operator=(const FullMemoryDisk&) = delete;

 private:
  // Set before the window opens its connections, and only read after.
  static std::string& Path() {
    static std::string path;
    return path;
  }
  static int Limit(sqlite3* db, const char**, const sqlite3_api_routines*) {
    const char* file = sqlite3_db_filename(db, "main");
    if (file && *file && std::filesystem::weakly_canonical(file).string() == Path())
      sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
    return SQLITE_OK;
  }
};

class MemoryUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    saved_config_ = WindowMemoryConfig();
    WindowMemoryConfig().database_path = dir().File("data/translate/memory.sqlite");
    WindowMemoryConfig().locale_root = dir().File("locale");
    WriteSettings();
  }
  void TearDown() override {
    UiTest::TearDown();
    WindowMemoryConfig() = saved_config_;
  }

  QListWidget* Suggestions() { return Find<QListWidget>("LSuggest"); }
  // Waits until the panel lists suggestions for the msgid shown.
  bool WaitForSuggestions(const QString& msgid) {
    for (int i = 0; i < 500; ++i) {
      QListWidget* list = Suggestions();
      if (list->count() > 0 && list->item(0)->toolTip().endsWith(msgid)) return true;
      QTest::qWait(10);
    }
    return false;
  }

  MemoryConfig saved_config_;
};

// A translator opens an Arabic catalog on a machine with Arabic catalogs:
// suggestions with their origins come, Ctrl+1 fills the translation box as
// an edit not yet stored, and once stored and saved it is in the file as a
// typed translation would be, and in the memory as the translator's own.
TEST_F(MemoryUiTest, SuggestionsFromTheMachineFillTheBoxAndSaveAsTyped) {
  const std::string po = dir().File("gimp-ar.po");
  WriteBytes(po, ReadBytes(kCatalogs + "/gimp-ar.po"));
  // The machine's catalog translates the first entries' sources.
  EditingSession reader;
  reader.Open(po);
  std::string messages = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  std::vector<EntryQuery> queries;
  for (int slot = 0; slot < 30; ++slot) {
    const EntryQuery query = QueryForEntry(reader, slot);
    if (!query.source.msgid_plural.empty() || query.source.msgid.empty()) continue;
    queries.push_back(query);
    if (!query.source.context.empty()) messages += "msgctxt " + Quoted(query.source.context) + "\n";
    messages += "msgid " + Quoted(query.source.msgid) + "\nmsgstr " +
                Quoted("ترجمة " + std::to_string(slot) + "\n\"سطر\"") + "\n\n";
  }
  std::filesystem::create_directories(dir().path() / "locale/ar/LC_MESSAGES");
  Compile(messages, dir().File("locale/ar/LC_MESSAGES/gtk30.mo"));
  WindowMemoryConfig().seed = true;

  Start();
  OpenFile(po);
  const QString msgid = QString::fromStdString(queries.front().source.msgid);
  ASSERT_TRUE(WaitForSuggestions(msgid));
  // Sources far from this one are not offered.
  EXPECT_EQ(Suggestions()->count(), 1);
  EXPECT_TRUE(Suggestions()->item(0)->text().contains("100 %"));
  EXPECT_TRUE(Suggestions()->item(0)->text().contains("(gtk30 (system))"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Find<QLabel>("LMemory")->isVisible(); }, 5000));

  QTest::keyClick(&form(), Qt::Key_1, Qt::ControlModifier);
  const QString taken = QStringLiteral("ترجمة 0\\n\r\n\\\"سطر\\\"");
  EXPECT_EQ(Text2(), taken);
  EXPECT_TRUE(form().session().HasUnstoredEdit(Text2()));
  // Ctrl+Z brings back what the box held.
  Find<QPlainTextEdit>("Text2")->undo();
  EXPECT_NE(Text2(), taken);
  QTest::keyClick(&form(), Qt::Key_1, Qt::ControlModifier);
  // Ctrl+5 without a fifth suggestion leaves the box as it is.
  QTest::keyClick(&form(), Qt::Key_5, Qt::ControlModifier);
  EXPECT_EQ(Text2(), taken);
  Click("Command2");
  Trigger("mnu_save");
  EXPECT_EQ(PolibMsgstr(po, queries.front().source.msgid), "ترجمة 0\n\"سطر\"");

  // A second editor finds it as the translator's own.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        TranslationMemory other(
            std::make_unique<SqliteStore>(WindowMemoryConfig().database_path, false));
        const auto found = other.Lookup("ar", queries.front().source);
        return !found.empty() && found[0].origin.kind == MemoryOrigin::Kind::kYours;
      },
      5000));
}

// Moving through the entries faster than lookups answer ends with the
// suggestions of the entry shown, never those of one passed over.
TEST_F(MemoryUiTest, LateAnswersForEntriesLeftAreDropped) {
  const std::string po = dir().File("fr.po");
  std::string text = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  std::vector<MemoryUnit> units;
  for (int i = 0; i < 40; ++i) {
    const std::string id = "Message number " + std::to_string(i);
    text += "#: a.c:" + std::to_string(i) + "\nmsgid \"" + id + "\"\nmsgstr \"\"\n\n";
    units.push_back({"fr",
                     {"", id, ""},
                     {"Message " + std::to_string(i)},
                     {MemoryOrigin::Kind::kSystem, "app", "/x/app.mo", ""}});
  }
  WriteBytes(po, text);
  SqliteStore(WindowMemoryConfig().database_path, false).Upsert(units);
  Start();
  OpenFile(po);
  for (int i = 0; i < 25; ++i) QTest::keyClick(&form(), Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(WaitForSuggestions("Message number 25"));
  EXPECT_TRUE(Suggestions()->item(0)->text().contains("Message 25"));
  QTest::qWait(100);
  EXPECT_TRUE(Suggestions()->item(0)->toolTip().endsWith("Message number 25"));
  // A catalog whose language is not known gets no suggestions.
  const std::string unknown = dir().File("messages.po");
  WriteBytes(unknown, text);
  OpenFile(unknown);
  QTest::qWait(100);
  EXPECT_EQ(Suggestions()->count(), 0);
}

// Started on a catalog, the window shows before the memory opens its
// database; the suggestions for entry 0, asked for before then, come once
// the window has painted.
TEST_F(MemoryUiTest, EntryZerosSuggestionsComeOnceTheWindowHasPainted) {
  const std::string po = dir().File("fr.po");
  WriteBytes(po,
             "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
             "#: a.c:1\nmsgid \"Open the file\"\nmsgstr \"\"\n");
  const std::string database = WindowMemoryConfig().database_path;
  SqliteStore(database, false)
      .Upsert({{"fr",
                {"", "Open the file", ""},
                {"Ouvrir le fichier"},
                {MemoryOrigin::Kind::kSystem, "app", "/x/app.mo", ""}}});
  ASSERT_FALSE(std::filesystem::exists(database + "-wal"));
  Form1 window;
  std::ostringstream errors;
  StartEditor(window, {QString::fromStdString(po)}, errors);
  ASSERT_TRUE(window.isVisible());
  EXPECT_FALSE(std::filesystem::exists(database + "-wal")) << "opened before the first paint";
  auto* suggestions = window.findChild<QListWidget*>("LSuggest");
  ASSERT_NE(suggestions, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return suggestions->count() > 0; }, 5000));
  EXPECT_TRUE(suggestions->item(0)->text().contains("Ouvrir le fichier"));
  EXPECT_TRUE(std::filesystem::exists(database + "-wal"));
}

// Pre-translate fills the untranslated entries that have a suggestion at the
// threshold, marks each fuzzy, says how many before and after, and leaves the
// window modified; read-only and translated entries stay as they are.
TEST_F(MemoryUiTest, PreTranslateFillsAndMarksFuzzy) {
  const std::string po = dir().File("app-fr.po");
  WriteBytes(po,
             "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
             "\"Plural-Forms: nplurals=2; plural=(n > 1);\\n\"\n\n"
             "#: a.c:1\nmsgid \"Open\"\nmsgstr \"\"\n\n"
             "#: a.c:2\nmsgid \"Close\"\nmsgstr \"Fermer ici\"\n\n"
             "#: a.c:3\nmsgid \"Open file\"\nmsgstr \"\"\n\n"
             "#: a.c:4\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"\"\nmsgstr[1] "
             "\"\"\n\n"
             "#: a.c:5\nmsgid \"Nothing like it\"\nmsgstr \"\"\n");
  SqliteStore(WindowMemoryConfig().database_path, false)
      .Upsert(
          {{"fr", {"", "Open", ""}, {"Ouvrir"}, {MemoryOrigin::Kind::kSystem, "a", "/a.mo", ""}},
           {"fr", {"", "Close", ""}, {"Fermer"}, {MemoryOrigin::Kind::kSystem, "a", "/a.mo", ""}},
           {"fr",
            {"", "Open files", ""},
            {"Ouvrir des fichiers"},
            {MemoryOrigin::Kind::kSystem, "a", "/a.mo", ""}},
           {"fr",
            {"", "%d file", "%d files"},
            {"%d fichier", "%d \"fichiers\""},
            {MemoryOrigin::Kind::kSystem, "a", "/a.mo", ""}}});
  Start();
  OpenFile(po);
  OnNextDialog([](QWidget* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->intValue(), 100);
    input->accept();
  });
  Answer(MsgAnswer::kYes);
  Trigger("mnu_pretranslate");
  ASSERT_GE(messages().size(), 2u);
  EXPECT_EQ(messages()[messages().size() - 2],
            "Pre-translate will fill 2 untranslated entries and mark each one fuzzy for review. "
            "Fill them?");
  EXPECT_EQ(messages().back(), "Pre-translate filled 2 entries; each is marked fuzzy.");
  EXPECT_TRUE(form().isWindowModified());
  EXPECT_EQ(RowData(0, Qt::UserRole + 1).toString(), "fuzzy");
  EXPECT_EQ(RowData(1, Qt::UserRole + 1).toString(), "translated");
  EXPECT_EQ(RowData(2, Qt::UserRole + 1).toString(), "untranslated");
  EXPECT_EQ(RowData(3, Qt::UserRole + 1).toString(), "fuzzy");
  // The entry shown is shown again as it now stands.
  EXPECT_EQ(Text2(), "Ouvrir");

  // A lower threshold takes the similar source too.
  OnNextDialog([](QWidget* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    ASSERT_NE(input, nullptr);
    input->setIntValue(60);
    input->accept();
  });
  Answer(MsgAnswer::kYes);
  Trigger("mnu_pretranslate");
  EXPECT_EQ(messages().back(), "Pre-translate filled 1 entries; each is marked fuzzy.");
  Trigger("mnu_save");

  QProcess python;
  python.start(QStringLiteral(TRANSLATE_ORACLE_PYTHON),
               {"-c",
                "import polib,sys\n"
                "for e in polib.pofile(sys.argv[1]):\n"
                "  print(e.msgid, '|', e.msgstr or ';'.join(e.msgstr_plural[k] for k in "
                "sorted(e.msgstr_plural)), '|', 'fuzzy' in e.flags)\n",
                QString::fromStdString(po)});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.readAllStandardOutput().toStdString(),
            "Open | Ouvrir | True\n"
            "Close | Fermer ici | False\n"
            "Open file | Ouvrir des fichiers | True\n"
            "%d file | %d fichier;%d \"fichiers\" | True\n"
            "Nothing like it |  | False\n");
}

// A full disk under the memory turns it off for the session, with a message
// in the status bar. The catalog saves as without the memory, and neither
// what the translator stores nor what the memory held is lost.
TEST_F(MemoryUiTest, AFullDiskTurnsTheMemoryOffAndLosesNothing) {
  const std::string po = dir().File("iso_639-3-fr.po");
  const std::string original = ReadBytes(kCatalogs + "/iso_639-3-fr.po");
  WriteBytes(po, original);
  const MemoryUnit held{"fr",
                        {"", "Ghotuo", ""},
                        {"Ghotuo (gardé)"},
                        {MemoryOrigin::Kind::kSystem, "iso_639_3", "/x/iso_639_3.mo", ""}};
  SqliteStore(WindowMemoryConfig().database_path, false).Upsert({held});
  FullMemoryDisk full(WindowMemoryConfig().database_path);

  Start();
  OpenFile(po);
  // Reading needs no room: the memory's suggestion shows.
  ASSERT_TRUE(WaitForSuggestions("Ghotuo"));
  EXPECT_TRUE(Suggestions()->item(0)->text().contains("Ghotuo (gardé)"));
  // The save adds the catalog's 9,000 translations to the memory, which fails.
  TypeTranslation("Ghotuo (1)");
  Click("Command2");
  Trigger("mnu_save");
  const QString message =
      "The disk holding the translation memory is full: the memory is off for this session.";
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return form().statusBar()->currentMessage() == message; }, 10000))
      << form().statusBar()->currentMessage().toStdString();
  EXPECT_FALSE(form().isWindowModified());
  EXPECT_EQ(ReadBytes(po), Replaced(original, "msgstr \"ghotuo\"", "msgstr \"Ghotuo (1)\""));

  // The session goes on without the memory: no suggestions, and what is
  // typed, stored and saved next is in the file.
  QTest::keyClick(&form(), Qt::Key_Down, Qt::AltModifier);
  ASSERT_EQ(CurrentRow(), 1);
  QTest::qWait(100);
  EXPECT_EQ(Suggestions()->count(), 0);
  TypeTranslation("Ghotuo (2)");
  Click("Command2");
  Trigger("mnu_save");
  EXPECT_EQ(PolibMsgstr(po, "Ghotuo"), "Ghotuo (1)");
  EXPECT_EQ(PolibMsgstr(po, "Alumu-Tesu"), "Ghotuo (2)");
  EXPECT_EQ(form().statusBar()->currentMessage(), message);

  // What the memory held before is there as it was, in a sound database.
  TranslationMemory memory(std::make_unique<SqliteStore>(WindowMemoryConfig().database_path, true));
  EXPECT_EQ(memory.store().SourceCount(), 1);
  const auto found = memory.Lookup("fr", held.source);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].forms, held.forms);
}

TEST_F(MemoryUiTest, ExportAndImportThroughTheFileMenu) {
  SqliteStore(WindowMemoryConfig().database_path, false)
      .Upsert(
          {{"fr", {"", "Open", ""}, {"Ouvrir"}, {MemoryOrigin::Kind::kSystem, "a", "/a.mo", ""}}});
  Start();
  const std::string tmx = dir().File("team.tmx");
  Choose(tmx);
  Trigger("mnu_exportmemory");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form().statusBar()->currentMessage().startsWith("Translations exported"); },
      5000));
  EXPECT_NE(ReadBytes(tmx).find("<seg>Ouvrir</seg>"), std::string::npos);
  WriteBytes(tmx, Replaced(ReadBytes(tmx), "<seg>Ouvrir</seg>", "<seg>Ouvrez</seg>"));
  Choose(tmx);
  Trigger("mnu_importmemory");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form().statusBar()->currentMessage().startsWith("Translations imported"); },
      5000))
      << form().statusBar()->currentMessage().toStdString();
  TranslationMemory memory(
      std::make_unique<SqliteStore>(WindowMemoryConfig().database_path, false));
  EXPECT_EQ(memory.Lookup("fr", {"", "Open", ""}).at(0).forms[0], "Ouvrez");
  // A file that is not TMX says so, and the window goes on.
  WriteBytes(tmx, "<html><body>not a memory</body></html>");
  Choose(tmx);
  Trigger("mnu_importmemory");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form().statusBar()->currentMessage().contains("not a TMX file"); }, 5000))
      << form().statusBar()->currentMessage().toStdString() << "|" << messages().size();
}

}  // namespace
