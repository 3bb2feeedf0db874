// Update Header on real catalogs and on the header shapes a session meets:
// only the fields it sets change, saving writes them, and gettext and polib
// read them back.

#include "4_session/header_update.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTimeZone>
#include <filesystem>
#include <string>

#include "2_po_format/header_fields.h"
#include "2_po_format/plural_table.h"
#include "3_catalog/pot_mod.h"
#include "3_settings/header_settings.h"
#include "4_session/editing_session.h"
#include "test_support.h"

namespace {

// The tests pass this fixed moment in, so expected dates do not depend on the clock. The offset of
// 3600 seconds east of UTC becomes the +0100 at the end of kDate; the two constants must change
// together.
const QDateTime kNow(QDate(2026, 12, 25), QTime(23, 40), QTimeZone(3600));
constexpr const char* kDate = "2026-12-25 23:40+0100";

// Gives every setting a value, so a field left alone in a test is left for a reason other than an
// unset setting. Tests that need a gap or another value change their own copy.
HeaderSettings Settings() {
  HeaderSettings s;
  s.name = "Ann Translator";
  s.email = "ann@example.org";
  s.language = "Arabic";
  s.team_mail = "team@example.org";
  s.mime_version = "1.0";
  s.content_type = "text/plain";
  s.content_encoding = "8bit";
  s.charset = "CP1256";
  return s;
}

// Runs the oracle on `original` and `saved`, expecting `fields` written and
// `kept` unchanged; returns its findings, empty when it passed.
std::string OracleFindings(const TempDir& dir, const std::string& original,
                           const std::string& saved, const std::string& fields_json) {
  // The expectations travel as a JSON file in the test's own folder, so `dir` must outlive the
  // oracle's run.
  WriteBytes(dir.File("expected.json"), fields_json);
  QProcess oracle;
  // Error output joins standard output, so a Python traceback ends up in the returned findings
  // instead of being lost.
  oracle.setProcessChannelMode(QProcess::MergedChannels);
  oracle.start(QStringLiteral(TRANSLATE_ORACLE_PYTHON),
               {QStringLiteral(TRANSLATE_HEADER_ORACLE), QString::fromStdString(original),
                QString::fromStdString(saved), QString::fromStdString(dir.File("expected.json"))});
  // A non-fatal check, because the fatal ASSERT macros return without a value and cannot be used
  // in a function that returns a string.
  EXPECT_TRUE(oracle.waitForFinished(60000));
  const std::string out = oracle.readAll().toStdString();
  // Callers read an empty string as a pass, so a failing exit without any output is given a text
  // of its own. Output from a run that exits with 0 is dropped.
  return oracle.exitCode() == 0 ? std::string() : out.empty() ? "the oracle failed" : out;
}

// Compiles the catalog with msgfmt's checks on and throws the result away; only the verdict
// counts. `errors` is overwritten on success too, so warnings may be in it when this returns true.
bool MsgfmtChecks(const std::string& path, std::string& errors) {
  QProcess msgfmt;
  msgfmt.start("msgfmt", {"--check", "-o", "/dev/null", QString::fromStdString(path)});
  msgfmt.waitForFinished(30000);
  errors = msgfmt.readAllStandardError().toStdString();
  // The exit code means something only after a normal exit, so a crashed msgfmt is ruled out
  // first.
  return msgfmt.exitStatus() == QProcess::NormalExit && msgfmt.exitCode() == 0;
}

// The parameter is a file name inside TRANSLATE_REAL_CATALOGS. The fixture holds no state; each
// run works on a copy in its own temporary folder.
class RealCatalogHeader : public testing::TestWithParam<const char*> {};

// Updates and saves a copy, then lets the oracle compare it with the untouched original. The
// settings also hold a charset and a MIME version, but these catalogs already declare theirs, so
// Content-Type and MIME-Version are among the fields that must stay.
TEST_P(RealCatalogHeader, ChangesOnlyTheThreeFieldsAndGettextReadsThem) {
  TempDir dir;
  const std::string original = std::string(TRANSLATE_REAL_CATALOGS) + "/" + GetParam();
  const std::string path = dir.File(GetParam());
  std::filesystem::copy_file(original, path);
  // copy_file carries over the permissions of the original, which may be read-only. Adding the
  // owner's write bit lets the copy be saved and leaves the other bits alone.
  std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EditingSession session("CP1256");
  session.Open(path);
  const HeaderUpdate update = session.UpdateHeader(Settings(), kNow);
  EXPECT_EQ(update.refused, "");
  EXPECT_TRUE(update.skipped.empty());
  EXPECT_TRUE(session.HasUnsavedTranslations());
  session.Save();
  const std::string findings =
      OracleFindings(dir, original, path,
                     std::string("{\"PO-Revision-Date\": \"") + kDate +
                         "\", \"Last-Translator\": \"Ann Translator <ann@example.org>\", "
                         "\"Language-Team\": \"Arabic <team@example.org>\", \"kept\": "
                         "[\"Content-Type\", \"Plural-Forms\", \"Language\", \"MIME-Version\"]}");
  EXPECT_EQ(findings, "");

  // Read again, the catalog holds the new header and saves byte for byte.
  EditingSession again("CP1256");
  // A second session reads the file from disk, so these checks see what was written and not what
  // the first session still holds in memory.
  again.Open(path);
  EXPECT_EQ(HeaderField(again.catalog().Layout().header, "PO-Revision-Date"), kDate);
  EXPECT_EQ(PotMod::ComposePo(again.catalog()), ReadBytes(path));
}

INSTANTIATE_TEST_SUITE_P(Catalogs, RealCatalogHeader,
                         testing::Values("gcc-fr.po", "gimp-ar.po", "inkscape-fr.po",
                                         "iso_639-3-fr.po", "postgres-ru.po"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "iso_639-3-fr.po" becomes "iso_639_3_fr_po". Names must
                           // also stay distinct after the replacement.
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A catalog begun from a fresh template, as xgettext writes one.
std::string FreshTemplate(const std::string& eol = "\n") {
  // The header still holds its placeholders: charset=CHARSET, and a plural rule made of INTEGER
  // and EXPRESSION. One entry has no plural and the other has two empty forms, so there is
  // something for a plural rule to govern.
  std::string text =
      "# SOME DESCRIPTIVE TITLE.\n# This file is distributed under the same license as the "
      "PACKAGE package.\n# FIRST AUTHOR <EMAIL@ADDRESS>, YEAR.\n#\n#, fuzzy\nmsgid \"\"\n"
      "msgstr \"\"\n\"Project-Id-Version: PACKAGE VERSION\\n\"\n\"Report-Msgid-Bugs-To: \\n\"\n"
      "\"POT-Creation-Date: 2026-12-01 10:00+0100\\n\"\n\"PO-Revision-Date: YEAR-MO-DA "
      "HO:MI+ZONE\\n\"\n\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n\"Language-Team: "
      "LANGUAGE <LL@li.org>\\n\"\n\"Language: \\n\"\n\"MIME-Version: 1.0\\n\"\n\"Content-Type: "
      "text/plain; charset=CHARSET\\n\"\n\"Content-Transfer-Encoding: 8bit\\n\"\n\"Plural-Forms: "
      "nplurals=INTEGER; plural=EXPRESSION;\\n\"\n\n#: a.c:1\nmsgid \"file\"\nmsgstr \"\"\n\n"
      "#: a.c:2\nmsgid \"one file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n";
  if (eol == "\n") return text;
  std::string crlf;
  // Only real line ends are swapped. The \n escapes inside the quoted header strings are a
  // backslash and a letter, so they pass through unchanged.
  for (char c : text) crlf += c == '\n' ? eol : std::string(1, c);
  return crlf;
}

TEST(UpdateHeader, FreshTemplatePassesMsgfmtCheckOnceUpdatedAndSaved) {
  struct Case {
    const char* charset_setting;
    const char* declared;  // the charset the header then declares
    std::string eol;
  };
  // Only the first setting is taken over as the declared charset; the empty, the unknown and the
  // Shift_JIS settings must all end in UTF-8. The second row also covers CRLF line ends.
  for (const Case& c : {Case{"CP1256", "CP1256", "\n"}, Case{"", "UTF-8", "\r\n"},
                        Case{"NO-SUCH-CHARSET", "UTF-8", "\n"}, Case{"Shift_JIS", "UTF-8", "\n"}}) {
    SCOPED_TRACE(c.charset_setting);
    TempDir dir;
    const std::string path = dir.File("ar.po");
    WriteBytes(path, FreshTemplate(c.eol));
    EditingSession session(c.charset_setting);
    session.Open(path);
    // The header's Language is empty and its plural rule is still a placeholder, so "ar" can only
    // come from the file name.
    ASSERT_EQ(session.LanguageLackingPluralRule(), "ar");
    HeaderSettings settings = Settings();
    settings.charset = c.charset_setting;
    // The third argument names the language whose standard plural rule is to be written. Without
    // it the placeholder rule would stay and the next query would still answer "ar".
    const HeaderUpdate update = session.UpdateHeader(settings, kNow, "ar");
    EXPECT_EQ(update.refused, "");
    EXPECT_EQ(update.new_charset, c.declared);
    // Asked before saving, so the session must already judge by the edited header and not by the
    // file on disk.
    EXPECT_EQ(session.LanguageLackingPluralRule(), "");
    // A translation stored after the update goes into the new charset.
    session.Show(0);
    // The Arabic letters exist in both CP1256 and UTF-8, so storing must succeed in each row.
    EXPECT_EQ(session.Store(QString::fromUtf8("ملف")).result, StoreResult::kStored);
    session.Save();

    std::string errors;
    EXPECT_TRUE(MsgfmtChecks(path, errors)) << errors;
    const std::string saved = ReadBytes(path);
    // The search text takes in the closing quote and the line end, so a leftover after the charset
    // or a wrong line ending would make it fail.
    EXPECT_NE(saved.find(std::string("charset=") + c.declared + "\\n\"" + c.eol),
              std::string::npos);
    EXPECT_NE(saved.find("\"Plural-Forms: " + std::string(FindStandardPluralRule("ar")->rule) +
                         "\\n\"" + c.eol),
              std::string::npos);
    // The comments above the header, the fuzzy flag among them, stay.
    EXPECT_EQ(saved.substr(0, 40), FreshTemplate(c.eol).substr(0, 40));
    // Matching across the line end to the empty msgid ties the flag to the header entry and not to
    // some other one.
    EXPECT_NE(saved.find("#, fuzzy" + c.eol + "msgid \"\""), std::string::npos);
  }
}

// A real Arabic catalog writes its four-form rule as two strings on one line;
// gettext joins them, so the rule is valid and in force: Update Header offers
// no other. Saving keeps a header of that shape as it stands, and Update
// Header says so rather than that there is no header.
TEST(UpdateHeader, ARuleOfTwoStringsOnOneLineIsTheHeadersOwn) {
  TempDir dir;
  const std::string path = dir.File("ar.po");
  // The two quotes before n<=10 close one string and open the next. Joined, the rule sends 1 to
  // form 0, 2 to form 1, 5 to form 2 and 11 to form 3, which fits the four msgstr lines below.
  const std::string text =
      "msgid \"\"\nmsgstr \"\"\n\"Language: ar\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Plural-Forms: nplurals=4; plural=n==1 ? 0 : n==2 ? 1 : n>=3 && \"\"n<=10 ? 2 : 3\\n\"\n"
      "\n#: a.c:1\nmsgid \"file\"\nmsgid_plural \"files\"\n"
      "msgstr[0] \"a\"\nmsgstr[1] \"b\"\nmsgstr[2] \"c\"\nmsgstr[3] \"d\"\n";
  WriteBytes(path, text);
  EditingSession session("UTF-8");
  session.Open(path);
  EXPECT_EQ(session.LanguageLackingPluralRule(), "");
  EXPECT_EQ(session.UpdateHeader(Settings(), kNow).refused,
            "saving keeps the header entry as it stands, as its translation is not quoted the "
            "way saving writes it");
  session.Save();
  // A refused update must leave nothing behind that a later save could write, so the file is
  // compared byte for byte.
  EXPECT_EQ(ReadBytes(path), text);
  std::string errors;
  EXPECT_TRUE(MsgfmtChecks(path, errors)) << errors;
}

TEST(UpdateHeader, UnsetSettingsLeaveTheirFieldsAsTheyStand) {
  TempDir dir;
  const std::string original = dir.File("original.po");
  // The untouched original stays beside the working copy because the oracle needs both to tell
  // changed fields from kept ones.
  WriteBytes(original, FreshTemplate());
  // As Trans.cfg holds them: the name left empty, the language at its default.
  WriteBytes(dir.File("Trans.cfg"),
             "# Translation configuration File\r\nName=\r\nEMail=ann@example.org\r\nLanguage="
             "UnKnown\r\nTeam Mail=team@example.org\r\nMime Type=1.0\r\nContent Type=text/plain\r\n"
             "Content Encoding=8bit\r\nCharset=CP1256\r\nRight To Left=True\r\n");
  const HeaderSettings settings = ReadHeaderSettings(dir.File("Trans.cfg"));
  EXPECT_TRUE(settings.name.isEmpty());
  // The file says "UnKnown", which the reader must turn into an empty value; otherwise the word
  // would end up in Language-Team.
  EXPECT_TRUE(settings.language.isEmpty());
  EXPECT_EQ(settings.email, "ann@example.org");

  const std::string path = dir.File("fr.po");
  std::filesystem::copy_file(original, path);
  EditingSession session("CP1256");
  session.Open(path);
  const HeaderUpdate update = session.UpdateHeader(settings, kNow, "fr");
  // An email without a name and a team address without a language write nothing. MIME-Version and
  // Content-Transfer-Encoding already hold 1.0 and 8bit, so they are not listed as written either.
  EXPECT_EQ(update.written,
            (std::vector<std::string>{"PO-Revision-Date", "Content-Type", "Plural-Forms"}));
  session.Save();
  EXPECT_EQ(OracleFindings(dir, original, path,
                           std::string("{\"PO-Revision-Date\": \"") + kDate +
                               "\", \"Content-Type\": \"text/plain; charset=CP1256\", "
                               "\"Plural-Forms\": \"nplurals=2; plural=n>1;\", \"kept\": "
                               "[\"Last-Translator\", \"Language-Team\"]}"),
            "");
}

// This header declares no charset, so the session's CP1256 is the one the catalog is read in and
// the one the added Content-Type must name.
TEST(UpdateHeader, AddsMissingFieldsWithTheCharsetTheCatalogIsReadIn) {
  TempDir dir;
  const std::string original = dir.File("original.po");
  WriteBytes(original,
             "msgid \"\"\r\nmsgstr \"\"\r\n\"Project-Id-Version: p\\n\"\r\n\"Language: ar\\n\"\r\n"
             "\r\n#: a.c:1\r\nmsgid \"a\"\r\nmsgstr \"\"\r\n");
  const std::string path = dir.File("ar.po");
  std::filesystem::copy_file(original, path);
  EditingSession session("CP1256");
  session.Open(path);
  EXPECT_EQ(session.LanguageLackingPluralRule(), "ar");
  // No plural language is passed, so no Plural-Forms field is added even though the session has
  // just reported that "ar" lacks a rule.
  const HeaderUpdate update = session.UpdateHeader(Settings(), kNow);
  EXPECT_EQ(update.refused, "");
  session.Save();
  // The whole file is compared, which pins down the order as well: the two existing fields stay
  // first, and the six new ones follow with the file's CRLF line ends before the blank line.
  EXPECT_EQ(ReadBytes(path),
            std::string("msgid \"\"\r\nmsgstr \"\"\r\n\"Project-Id-Version: p\\n\"\r\n"
                        "\"Language: ar\\n\"\r\n\"PO-Revision-Date: ") +
                kDate +
                "\\n\"\r\n\"Last-Translator: Ann Translator <ann@example.org>\\n\"\r\n"
                "\"Language-Team: Arabic <team@example.org>\\n\"\r\n\"MIME-Version: 1.0\\n\"\r\n"
                "\"Content-Type: text/plain; charset=CP1256\\n\"\r\n"
                "\"Content-Transfer-Encoding: 8bit\\n\"\r\n\r\n#: a.c:1\r\nmsgid \"a\"\r\n"
                "msgstr \"\"\r\n");
  std::string errors;
  EXPECT_TRUE(MsgfmtChecks(path, errors)) << errors;
}

TEST(UpdateHeader, NeverChangesADeclaredCharsetAndSkipsWhatItCannotHold) {
  TempDir dir;
  const std::string text =
      "msgid \"\"\nmsgstr \"\"\n\"Last-Translator: Old\\n\"\n\"Content-Type: text/plain; "
      "charset=ISO-8859-1\\n\"\n\n#: a.c:1\nmsgid \"a\"\nmsgstr \"\"\n";
  WriteBytes(dir.File("fr.po"), text);
  EditingSession session("UTF-8");
  session.Open(dir.File("fr.po"));
  HeaderSettings settings = Settings();
  // ISO-8859-1 has no Arabic letters, so the declared charset cannot hold this name.
  settings.name = QString::fromUtf8("أحمد");
  const HeaderUpdate update = session.UpdateHeader(settings, kNow);
  // Empty means the update declared no new charset, although the settings ask for CP1256 and the
  // session was opened with UTF-8.
  EXPECT_EQ(update.new_charset, "");
  ASSERT_EQ(update.skipped.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests that the
  // message begins with the field's name.
  EXPECT_EQ(update.skipped[0].rfind("Last-Translator: ", 0), 0u);
  // Composing gives the text a save would write without touching the file. One skipped field must
  // not hold back the others, so the new date is expected in it.
  const std::string saved = PotMod::ComposePo(session.catalog());
  EXPECT_NE(saved.find("\"Last-Translator: Old\\n\""), std::string::npos);
  EXPECT_NE(saved.find("charset=ISO-8859-1\\n\""), std::string::npos);
  EXPECT_NE(saved.find(std::string("\"PO-Revision-Date: ") + kDate), std::string::npos);
}

TEST(UpdateHeader, RunTwiceRewritesItsOwnEditAsOneValue) {
  TempDir dir;
  WriteBytes(dir.File("ar.po"), FreshTemplate());
  EditingSession session("CP1256");
  session.Open(dir.File("ar.po"));
  session.UpdateHeader(Settings(), kNow);
  // A copy is taken because the second update changes the edit held by the catalog.
  const Replacement first = *session.catalog().HeaderEdit;
  HeaderSettings settings = Settings();
  settings.name = "Bob";
  settings.email.clear();
  // 120 seconds after 23:40 gives the 23:42 expected below. With the email cleared, the name must
  // stand alone, without empty angle brackets.
  session.UpdateHeader(settings, kNow.addSecs(120));
  const Replacement second = *session.catalog().HeaderEdit;
  // Both edits must cover the same span of the original text. A second edit placed relative to the
  // first one's output would shift the span or leave parts of the old value behind.
  EXPECT_EQ(second.begin, first.begin);
  EXPECT_EQ(second.end, first.end);
  const std::string saved = PotMod::ComposePo(session.catalog());
  EXPECT_NE(saved.find("\"Last-Translator: Bob\\n\""), std::string::npos);
  EXPECT_NE(saved.find("\"PO-Revision-Date: 2026-12-25 23:42+0100\\n\""), std::string::npos);
  EXPECT_EQ(saved.find("Ann"), std::string::npos);

  // Putting the value back undoes the steps.
  session.Undo();
  session.Undo();
  // Each update counts as one step. After both are undone there must be no edit at all, not one
  // that happens to write the old text, hence the fatal check before the bytes are compared.
  ASSERT_FALSE(session.catalog().HeaderEdit);
  EXPECT_EQ(PotMod::ComposePo(session.catalog()), FreshTemplate());
}

TEST(UpdateHeader, LeavesAHeaderItCannotWriteSafelyAndSaysWhy) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The first text opens directly with an ordinary entry, the second has an x after a closing
  // quote, and the third has a header string that never closes.
  for (const Case& c :
       {Case{"no_header", "#: a.c:1\nmsgid \"a\"\nmsgstr \"\"\n"},
        Case{"text_outside_quotes",
             "msgid \"\"\nmsgstr \"\"\n\"A: 1\\n\" x\n\n#: a.c:1\nmsgid \"a\"\nmsgstr \"\"\n"},
        Case{"unclosed_piece",
             "msgid \"\"\nmsgstr \"\"\n\"A: 1\\n\n\n#: a.c:1\nmsgid \"a\"\nmsgstr \"\"\n"}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir.File("ar.po"), c.text);
    EditingSession session("CP1256");
    session.Open(dir.File("ar.po"));
    const HeaderUpdate update = session.UpdateHeader(Settings(), kNow);
    EXPECT_NE(update.refused, "");
    // A refusal has to be complete: a reason given, no edit returned, nothing marked unsaved and
    // the composed text equal to the input.
    EXPECT_FALSE(update.edit);
    EXPECT_FALSE(session.HasUnsavedTranslations());
    EXPECT_EQ(PotMod::ComposePo(session.catalog()), c.text);
  }
}

// The negative half-hour zone checks the sign and both halves of the offset: 9 hours and 30
// minutes west give -0930. Its single-digit month, day, hour and minute check the zero padding,
// and UTC is written as +0000, not as a Z.
TEST(UpdateHeader, DateIsInGettextsFormWithTheZoneOffset) {
  EXPECT_EQ(GettextDate(kNow), kDate);
  EXPECT_EQ(
      GettextDate(QDateTime(QDate(2027, 1, 2), QTime(3, 4), QTimeZone(-(9 * 3600 + 30 * 60)))),
      "2027-01-02 03:04-0930");
  EXPECT_EQ(GettextDate(QDateTime(QDate(2027, 1, 2), QTime(3, 4), QTimeZone::utc())),
            "2027-01-02 03:04+0000");
}

}  // namespace
