/*
 * Checks translation memory exchange and text escaping against real files in a temporary
 * directory. Units go from one SQLite store through a TMX file into a second, and both stores are
 * flattened to strings for comparison. Hand-written TMX then shows what an import accepts, skips
 * or rejects. The last test converts text between its escaped, displayed form and the stored form.
 */
#include <gtest/gtest.h>

#include "4_memory/memory_error.h"
#include "4_memory/po_escape.h"
#include "4_memory/sqlite_store.h"
#include "4_memory/tmx.h"
#include "tests/memory/memory_fixtures.h"
#include "tests/test_support.h"

namespace {

// Renders each unit as language|context|msgid|plural|[form][form]|origin, so one vector comparison
// covers them all. The order is that of ForEach, so two stores compare equal only if they also
// walk their units alike.
std::vector<std::string> All(MemoryStore& store) {
  std::vector<std::string> all;
  store.ForEach([&](const MemoryUnit& u) {
    std::string forms;
    for (const std::string& f : u.forms) forms += "[" + f + "]";
    all.push_back(u.language + "|" + u.source.context + "|" + u.source.msgid + "|" +
                  u.source.msgid_plural + "|" + forms + "|" + u.origin.Text());
  });
  return all;
}

TEST(Tmx, AnExportImportsAsItWas) {
  TempDir dir;
  SqliteStore from(dir.File("from.sqlite"), false);
  from.Upsert({
      SystemUnit("fr", "Open <file> & \"quote\"", "Ouvrir <fichier> & «guillemet»"),
      YoursUnit("pt_BR", "Line\none", "Linha\numa", "/w/app-pt_BR.po", "2026-12-20"),
      {"ar",
       {"menu", "%d file", "%d files"},
       {"", "ملف", "ملفان", "%d ملفات", "%d ملفًا", "%d ملف"},
       {MemoryOrigin::Kind::kSystem, "gtk30", "/usr/share/locale/ar/LC_MESSAGES/gtk30.mo", ""}},
      SystemUnit("fr", "bell\a", "cloche\a"),  // XML cannot hold it
  });
  const std::string path = dir.File("out.tmx");
  const TmxReport written = ExportTmx(from, path);
  // The unit that cannot be written is counted as skipped and does not stop the export of the
  // other three.
  EXPECT_EQ(written.units, 3);
  EXPECT_EQ(written.skipped, 1);
  EXPECT_NE(ReadBytes(path).find("<tmx version=\"1.4\">"), std::string::npos);
  // The file carries the language with a hyphen; the comparison at the end proves that the import
  // restores pt_BR.
  EXPECT_NE(ReadBytes(path).find("xml:lang=\"pt-BR\""), std::string::npos);

  SqliteStore to(dir.File("to.sqlite"), false);
  EXPECT_EQ(ImportTmx(to, path).units, 3);
  std::vector<std::string> expected = All(from);
  // The exported file lacks the bell unit, so it must leave the expected list too. Its msgid
  // follows a bar in the rendered line, which is what "|bell" finds.
  expected.erase(std::remove_if(expected.begin(), expected.end(),
                                [](const std::string& s) {
                                  return s.find("bell") == 0 ||
                                         s.find("|bell") != std::string::npos;
                                }),
                 expected.end());
  EXPECT_EQ(All(to), expected);
}

TEST(Tmx, OtherToolsFilesImportAndBadOnesAddNothing) {
  TempDir dir;
  SqliteStore store(dir.File("m.sqlite"), false);
  const std::string path = dir.File("team.tmx");
  WriteBytes(path,
             "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\"><header srclang=\"en-US\" "
             "datatype=\"plaintext\" segtype=\"sentence\" adminlang=\"en\" o-tmf=\"x\" "
             "creationtool=\"x\" creationtoolversion=\"1\"/><body>"
             "<tu><tuv xml:lang=\"en-US\"><seg>Save</seg></tuv><tuv xml:lang=\"de-DE\">"
             "<seg>Speichern</seg></tuv><tuv xml:lang=\"fr\"><seg>Enregistrer</seg></tuv></tu>"
             "<tu><tuv xml:lang=\"en-US\"><seg>Alone</seg></tuv></tu>"
             "<tu><tuv xml:lang=\"en-US\"><seg>Bad</seg></tuv><tuv xml:lang=\"Klingon!\">"
             "<seg>x</seg></tuv></tu>"
             "</body></tmx>");
  const TmxReport read = ImportTmx(store, path);
  // The first tu yields one unit for each target language, de-DE and fr. The tu with no target and
  // the one with a malformed language code make up the two skipped.
  EXPECT_EQ(read.units, 2);
  EXPECT_EQ(read.skipped, 2);
  EXPECT_EQ(All(store), (std::vector<std::string>{"de_DE||Save||[Speichern]|imported: team.tmx",
                                                  "fr||Save||[Enregistrer]|imported: team.tmx"}));
  for (const char* bad : {"<tmx><body><tu>", "<html/>", "", "not xml at all"}) {
    WriteBytes(path, bad);
    EXPECT_THROW(ImportTmx(store, path), MemoryFormatError) << bad;
  }
  EXPECT_THROW(ImportTmx(store, dir.File("missing.tmx")), MemoryFormatError);
  // Still the two units of the first import: none of the failed ones added or removed anything.
  EXPECT_EQ(store.TranslationCount(), 2);
}

TEST(PoEscape, BetweenTheBoxAndTheMemory) {
  struct Case {
    const char* shown;
    const char* text;
  };
  // A raw line break in the shown text is mere layout and is dropped; only the escape \n yields a
  // newline. Octal escapes end after three digits, so \0020 is the byte 2 followed by the
  // character 0.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"two\\n\r\nlines", "two\nlines"},
      {"\r\njoined", "joined"},
      {"tab\\tquote\\\"slash\\\\", "tab\tquote\"slash\\"},
      {"bell\\a\\b\\f\\v\\r", "bell\a\b\f\v\r"},
      {"octal\\101\\0020", "octalA\0020"},
      {"hex\\x41\\x4a", "hexAJ"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnescapeShown(c.shown), c.text) << c.shown;
  // What the box is given reads back as the text.
  for (const char* text : {"a\nb\n", "x\t\"y\"\\", "\x01\x7f", "ملف\nجديد", "end\n"})
    EXPECT_EQ(UnescapeShown(EscapeForBox(text)), text) << text;
  // Each newline is shown as its escape plus a CR LF, except that no break follows a newline
  // ending the text.
  EXPECT_EQ(EscapeForBox("one\ntwo\n"), "one\\n\r\ntwo\\n");
  // A lone backslash, and one before an unknown letter, stay as they are.
  EXPECT_EQ(UnescapeShown("a\\q\\"), "a\\q\\");
}

}  // namespace
