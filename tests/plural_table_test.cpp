// gettext's table of plural rules for its common languages: each rule as its
// manual writes it, accepted by msgfmt --check, and picking for every n from
// 0 to 1000 the form that gettext's runtime (the C library's ngettext) picks
// from the compiled catalog.

#include "2_po_format/plural_table.h"

#include <gtest/gtest.h>
#include <libintl.h>

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "2_po_format/plural_rule.h"
#include "test_support.h"

namespace {

// Every "Plural-Forms:" line of gettext's manual, its "\" continuations
// joined and its spaces collapsed; empty when the manual is not installed.
std::set<QString> ManualRules() {
  QProcess zcat;
  zcat.start("zcat", {"/usr/share/info/gettext.info.gz"});
  zcat.waitForFinished(20000);
  QString manual = QString::fromUtf8(zcat.readAllStandardOutput());
  manual.replace(QRegularExpression("\\\\\\n\\s*"), " ");
  std::set<QString> rules;
  const QRegularExpression field("Plural-Forms: (nplurals=[^\\n]*;)");
  for (auto it = field.globalMatch(manual); it.hasNext();)
    rules.insert(it.next().captured(1).simplified());
  return rules;
}

TEST(StandardPluralRules, AreTheRulesOfGettextsManual) {
  const std::set<QString> manual = ManualRules();
  ASSERT_FALSE(manual.empty()) << "gettext's manual (/usr/share/info/gettext.info.gz) is missing";
  std::set<std::string> languages;
  for (const StandardPluralRule& rule : StandardPluralRules()) {
    EXPECT_TRUE(manual.count(QString::fromUtf8(rule.rule.data(), rule.rule.size()).simplified()))
        << rule.language << ": " << rule.rule;
    EXPECT_TRUE(languages.insert(std::string(rule.language)).second) << rule.language;
  }
}

// Compiles a catalog in `language` whose one plural entry translates to the
// number of its form, and returns the form gettext's runtime picks for n.
class RuntimeForms {
 public:
  RuntimeForms() {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("LANGUAGE", "xx", 1);
  }
  ~RuntimeForms() {
    unsetenv("LANGUAGE");
    std::setlocale(LC_ALL, "C");
  }
  RuntimeForms(const RuntimeForms&) = delete;
  RuntimeForms& operator=(const RuntimeForms&) = delete;

  // False when msgfmt --check refuses the catalog.
  bool Compile(const std::string& domain, const std::string& rule, int forms) {
    std::string po =
        "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: t\\n\"\n\"PO-Revision-Date: "
        "2026-01-01 00:00+0000\\n\"\n\"Last-Translator: t <t@t>\\n\"\n\"Language-Team: t "
        "<t@t>\\n\"\n\"Language: xx\\n\"\n\"MIME-Version: 1.0\\n\"\n\"Content-Type: text/plain; "
        "charset=UTF-8\\n\"\n\"Content-Transfer-Encoding: 8bit\\n\"\n\"Plural-Forms: " +
        rule + "\\n\"\n\nmsgid \"one\"\nmsgid_plural \"many\"\n";
    for (int i = 0; i < forms; ++i)
      po += "msgstr[" + std::to_string(i) + "] \"" + std::to_string(i) + "\"\n";
    const std::string source = dir_.File(domain + ".po");
    WriteBytes(source, po);
    std::filesystem::create_directories(dir_.path() / "xx" / "LC_MESSAGES");
    QProcess msgfmt;
    msgfmt.start("msgfmt", {"--check", "-o",
                            QString::fromStdString(dir_.File("xx/LC_MESSAGES/" + domain + ".mo")),
                            QString::fromStdString(source)});
    msgfmt.waitForFinished(10000);
    if (msgfmt.exitStatus() != QProcess::NormalExit || msgfmt.exitCode() != 0) return false;
    bindtextdomain(domain.c_str(), dir_.path().c_str());
    bind_textdomain_codeset(domain.c_str(), "UTF-8");
    return true;
  }

  int FormFor(const std::string& domain, unsigned long n) const {
    return std::atoi(dngettext(domain.c_str(), "one", "many", n));
  }

 private:
  TempDir dir_;
};

TEST(StandardPluralRules, PickTheFormsGettextsRuntimePicks) {
  RuntimeForms runtime;
  int domain_number = 0;
  for (const StandardPluralRule& rule : StandardPluralRules()) {
    const std::string text(rule.rule);
    const PluralRule ours = ReadPluralRule("Plural-Forms: " + text + "\n", 2);
    ASSERT_EQ(ours.origin, PluralRule::Origin::kHeader) << rule.language << ": " << ours.problem;
    // Each catalog gets a domain of its own, as the runtime keeps what it
    // loaded.
    const std::string domain = "rule" + std::to_string(domain_number++);
    ASSERT_TRUE(runtime.Compile(domain, text, ours.forms)) << rule.language;
    for (unsigned long n = 0; n <= kPluralCheckedUpTo; ++n)
      ASSERT_EQ(ours.form_of_n[n], runtime.FormFor(domain, n)) << rule.language << " n=" << n;
  }
}

TEST(StandardPluralRules, AreFoundByLanguageCountryAndVariant) {
  struct Case {
    const char* language;
    const char* rule_of;  // the table's language whose rule it gets; "" for none
  };
  for (const Case& c :
       {Case{"ar", "ar"}, Case{"ar_EG", "ar"}, Case{"pt_BR", "pt_BR"}, Case{"pt", "pt"},
        Case{"pt_PT", "pt"}, Case{"fr_FR", "fr"}, Case{"sr@latin", "sr"}, Case{"de.UTF-8", "de"},
        Case{"nb_NO", "nb"}, Case{"xx", ""}, Case{"", ""}, Case{"_BR", ""}}) {
    const StandardPluralRule* rule = FindStandardPluralRule(c.language);
    if (*c.rule_of == '\0') {
      EXPECT_EQ(rule, nullptr) << c.language;
    } else {
      ASSERT_NE(rule, nullptr) << c.language;
      EXPECT_EQ(rule->language, c.rule_of) << c.language;
    }
  }
  EXPECT_NE(FindStandardPluralRule("pt_BR")->rule, FindStandardPluralRule("pt")->rule);
}

}  // namespace
