// Find and replace from the find bar's second row.
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <string>

#include "tests/po_fixtures.h"
#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

const std::string kCatalogs = TRANSLATE_SOURCE_DIR "/../shared/catalogs";

const std::string kSmall = kUtf8Header +
                           "\n#: a.c:1\nmsgid \"Open file\"\nmsgstr \"Ouvrir le fichier\"\n"
                           "\n#: a.c:2\nmsgid \"file\"\nmsgid_plural \"files\"\n"
                           "msgstr[0] \"fichier\"\nmsgstr[1] \"fichiers\"\n"
                           "\n#: a.c:3\nmsgid \"Files\"\nmsgstr \"\"\n\"Les Fich\"\n\"iers\"\n"
                           "\n#: a.c:4\nmsgid \"file name\"\nmsgstr \"fichierNom\"\n";

class ReplaceTest : public UiTest {
 protected:
  void StartAndOpen(const std::string& text) {
    WriteSettings();
    Start();
    WriteBytes(path(), text);
    OpenFile(path());
  }
  std::string path() { return dir().File("fr.po"); }
  void Set(const char* find, const char* replace, bool regex, bool words = false,
           bool match_case = false) {
    Find<QLineEdit>("T_Find")->setText(QString::fromUtf8(find));
    Find<QLineEdit>("T_Replace")->setText(QString::fromUtf8(replace));
    Find<QCheckBox>("C_Regex")->setChecked(regex);
    Find<QCheckBox>("C_Words")->setChecked(words);
    Find<QCheckBox>("C_Case")->setChecked(match_case);
  }
  QString Status() { return form().statusBar()->currentMessage(); }
};

// Replace changes the match in the box as an edit not stored, which Ctrl+Z in
// the box takes back; nothing is stored until Save Message.
TEST_F(ReplaceTest, ReplaceEditsTheBoxOnly) {
  StartAndOpen(kSmall);
  Set("fichier", "document", false);
  Click("BReplace");
  EXPECT_EQ(Text2(), "Ouvrir le document");
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "Ouvrir le fichier");
  EXPECT_FALSE(form().isWindowModified());
  auto* box = Find<QPlainTextEdit>("Text2");
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text2(), "Ouvrir le fichier");
}

// Replace All asks first, replaces in every form and across quoted pieces as
// gettext joins them, never in a msgid, marks the window modified, and one
// Undo takes it all back; whole words and letter case are honoured.
TEST_F(ReplaceTest, ReplaceAllIsOneStepOverEveryFormAndJoinedPieces) {
  StartAndOpen(kSmall);
  Set("fichier", "document", false, /*words=*/true);
  Answer(MsgAnswer::kNo);
  Click("BReplaceAll");
  EXPECT_EQ(messages().back(), "Replace 2 matches in 2 entries?");
  EXPECT_FALSE(form().isWindowModified());
  Set("fichier(s?)", "document\\1", true, /*words=*/true, /*match_case=*/true);
  Answer(MsgAnswer::kYes);
  Click("BReplaceAll");
  EXPECT_EQ(messages().back(), "Replace 3 matches in 2 entries?");
  EXPECT_EQ(Status(), "Replaced 3 matches in 2 entries; 0 read-only entries skipped");
  EXPECT_TRUE(form().isWindowModified());
  const Catalog& catalog = form().catalog();
  EXPECT_EQ(catalog.MsgStrs.at(0), "Ouvrir le document");
  EXPECT_EQ(catalog.Plurals.Form(1, 0), "document");
  EXPECT_EQ(catalog.Plurals.Form(1, 1), "documents");
  EXPECT_EQ(catalog.MsgStrs.at(2), "\r\nLes Fich\r\niers") << "case: Fich is not fich";
  EXPECT_EQ(catalog.MsgStrs.at(3), "fichierNom") << "not a whole word";
  EXPECT_EQ(catalog.MsgIds.at(0), "Open file");
  Trigger("mnu_undo");
  EXPECT_FALSE(form().isWindowModified());
  Trigger("mnu_save");
  EXPECT_EQ(ReadBytes(path()), kSmall);
}

TEST_F(ReplaceTest, AMatchAcrossQuotedPiecesIsReplaced) {
  StartAndOpen(kSmall);
  Set("les fichiers", "Les documents", false);
  Answer(MsgAnswer::kYes);
  Click("BReplaceAll");
  EXPECT_EQ(form().catalog().MsgStrs.at(2), "\r\nLes documents");
}

// The options govern Find Next; an invalid expression says why.
TEST_F(ReplaceTest, FindNextFollowsTheOptions) {
  StartAndOpen(kSmall);
  Set("FICHIER", "", false, false, /*match_case=*/true);
  Trigger("mnu_findnext");
  EXPECT_EQ(Status(), "Not found: FICHIER");
  Set("fich(ier)?s\\b", "", true);
  Trigger("mnu_findnext");
  EXPECT_EQ(CurrentRow(), 1);
  EXPECT_EQ(Find<QPlainTextEdit>("Text2")->toPlainText(), "fichiers") << "the form that matched";
  Set("(", "", true);
  Trigger("mnu_findnext");
  EXPECT_TRUE(Status().startsWith("Invalid regular expression")) << Status().toStdString();
}

// On a real catalog: Replace All of a word with a regular expression changes
// exactly the translations that hold it, as polib and diff read the saved
// file, and one Undo gives the file back byte for byte.
TEST_F(ReplaceTest, ReplaceAllOnARealCatalogChangesExactlyTheMatches) {
  const std::string original = kCatalogs + "/inkscape-fr.po";
  StartAndOpen(ReadBytes(original));
  Set("fichier(s?)", "document\\1", true, /*words=*/true, /*match_case=*/true);
  Answer(MsgAnswer::kYes);
  Click("BReplaceAll");
  ASSERT_TRUE(Status().startsWith("Replaced ")) << Status().toStdString();
  Trigger("mnu_save");
  QProcess oracle;
  oracle.setProcessChannelMode(QProcess::MergedChannels);
  oracle.start(QStringLiteral(TRANSLATE_ORACLE_PYTHON),
               {QStringLiteral(TRANSLATE_SOURCE_DIR "/tests/oracle/replaced_only.py"),
                QString::fromStdString(original), QString::fromStdString(path()),
                QStringLiteral("\\bfichier(s?)\\b"), QStringLiteral("document\\1")});
  ASSERT_TRUE(oracle.waitForFinished(120000));
  const QString verdict = QString::fromUtf8(oracle.readAll()).trimmed();
  ASSERT_EQ(oracle.exitCode(), 0) << verdict.toStdString();
  const QStringList counts = verdict.split(' ');
  ASSERT_EQ(counts.size(), 2);
  EXPECT_GT(counts[0].toInt(), 50);
  EXPECT_TRUE(Status().contains(
      QStringLiteral(" in %1 entries; %2 read-only").arg(counts[0]).arg(counts[1])))
      << Status().toStdString() << " / " << verdict.toStdString();
  Trigger("mnu_undo");
  Trigger("mnu_save");
  EXPECT_EQ(ReadBytes(path()), ReadBytes(original));
}

}  // namespace
