// The plural rule read from a header, checked against gettext's own verdict
// (msgfmt --check) and against Python's reading of the same expression for
// every n from 0 to 1000.
#include "2_po_format/plural_rule.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <string>
#include <vector>

#include "2_po_format/plural_expression.h"
#include "tests/po_fixtures.h"
#include "tests/test_support.h"

namespace {

// One row of the shared rule table. The two verdicts are kept apart because they differ in the
// last four rows, where gettext accepts a rule that ReadPluralRule turns down.
struct RuleCase {
  const char* name;
  std::string field;     // the Plural-Forms value, as written in the header
  bool valid;            // we take the rule as in force
  bool gettext_accepts;  // msgfmt --check finds no fault in it
};

// Gives the value of n%2 however long it gets, as each step adds zero. The text grows from 3 bytes
// by 2 until it reaches 2,000, so it ends at 2,001 bytes (3 + 999 * 2) with no parenthesis in it.
std::string LongChain() {
  std::string text = "n%2";
  while (text.size() < 2000) text += "+0";
  return text;
}

// DeepParentheses(2) gives "((n%2))". The depth must not be negative, since the cast would turn it
// into an enormous length.
std::string DeepParentheses(int depth) {
  return std::string(static_cast<std::size_t>(depth), '(') + "n%2" +
         std::string(static_cast<std::size_t>(depth), ')');
}

// Built once, on the first call, and shared by reference. The order of the rows matters: the tab
// label test picks the Slavic rule as row 3 and the Arabic one as row 5, so new rows belong after
// those.
const std::vector<RuleCase>& Cases() {
  static const std::vector<RuleCase> cases = {
      {"one form", "nplurals=1; plural=0;", true, true},
      {"n != 1", "nplurals=2; plural=n != 1;", true, true},
      {"n > 1", "nplurals=2; plural=(n > 1);", true, true},
      {"Slavic three",
       "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
       "n%100>=20) ? 1 : 2);",
       true, true},
      {"Polish",
       "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       true, true},
      {"Arabic six",
       "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 "
       "? 4 : 5;",
       true, true},
      {"Irish", "nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 :(n>6 && n<11) ? 3 : 4;",
       true, true},
      {"Slovenian",
       "nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);", true,
       true},
      {"not and tabs", "nplurals=2;\tplural=\t!(n == 1);", true, true},
      {"no final semicolon", "nplurals=2; plural=n != 1", true, true},
      {"space after nplurals=", "nplurals= 2; plural=n != 1;", true, true},
      {"guarded division", "nplurals=3; plural=n ? 10/n % 3 : 0;", true, true},
      {"division by zero", "nplurals=2; plural=n/0;", false, false},
      {"modulo by zero for n = 5", "nplurals=2; plural=n%(n-5) > 0;", false, false},
      {"result out of range", "nplurals=2; plural=n;", false, false},
      {"result out of range later", "nplurals=2; plural=n == 1000 ? 2 : 0;", false, false},
      {"negative result", "nplurals=2; plural=n-1;", false, false},
      {"hexadecimal", "nplurals=2; plural=0x1;", false, false},
      {"assignment", "nplurals=2; plural=n = 1;", false, false},
      {"other name", "nplurals=2; plural=m != 1;", false, false},
      {"unary minus", "nplurals=2; plural=-n;", false, false},
      {"single ampersand", "nplurals=2; plural=n & 1;", false, false},
      {"dangling colon", "nplurals=2; plural=n ? 1 : 0 : 1;", false, false},
      {"unbalanced parenthesis", "nplurals=2; plural=(n != 1;", false, false},
      {"empty expression", "nplurals=2; plural=;", false, false},
      {"spaces around nplurals' =", "nplurals = 2; plural=n != 1;", false, false},
      {"spaces around plural's =", "nplurals=2; plural = n != 1;", false, false},
      {"nplurals not a number", "nplurals=two; plural=n != 1;", false, false},
      {"nplurals zero", "nplurals=0; plural=0;", false, false},
      // gettext takes these, but the editor would show eleven tabs or count on
      // a wrap-around, so it falls back.
      {"nplurals eleven", "nplurals=11; plural=n%11;", false, true},
      {"wrap-around that gettext ignores", "nplurals=2; plural=(n-1)%2;", false, true},
      {"nesting of 150 parentheses", "nplurals=2; plural=" + DeepParentheses(150) + ";", false,
       true},
      {"a 2,000-character expression", "nplurals=2; plural=" + LongChain() + ";", false, true},
  };
  return cases;
}

// The header of a catalog with one plural entry of `forms` forms.
std::string CatalogWith(const std::string& field, int forms) {
  // The other usual header fields are filled in so that the verdict of msgfmt --check hangs on the
  // rule alone. The field goes into the quoted string as it stands, so it must hold no quote or
  // backslash.
  std::string text =
      "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: p 1\\n\"\n\"PO-Revision-Date: 2024-01-01 "
      "00:00+0000\\n\"\n\"Last-Translator: t <t@example.org>\\n\"\n\"Language-Team: l "
      "<l@example.org>\\n\"\n\"Language: ar\\n\"\n\"MIME-Version: 1.0\\n\"\n\"Content-Type: "
      "text/plain; charset=UTF-8\\n\"\n\"Content-Transfer-Encoding: 8bit\\n\"\n\"Plural-Forms: " +
      field + "\\n\"\n\n#: a.c:1\nmsgid \"file\"\nmsgid_plural \"files\"\n";
  // msgfmt --check compares the number of msgstr[] lines with nplurals, so a right rule with the
  // wrong number of forms here would be refused for the wrong reason.
  for (int i = 0; i < forms; ++i) text += "msgstr[" + std::to_string(i) + "] \"x\"\n";
  return text;
}

// Says how many msgstr[] lines the catalog for msgfmt needs, even when the rule is faulty.
// "nplurals = 2" does not match because of its space and counts as 2.
int CountIn(const std::string& field) {
  const std::size_t at = field.find("nplurals=");
  if (at == std::string::npos) return 2;
  // The 9 skips "nplurals=". atoi passes over leading white space and stops at the semicolon, so
  // "nplurals= 2;" gives 2, while "nplurals=two" gives 0.
  const int count = std::atoi(field.c_str() + at + 9);
  // A plural entry needs at least msgstr[0], so the rows with zero or no number still get one
  // form.
  return count < 1 ? 1 : count;
}

// Each call overwrites the same rule.po, and the compiled output is thrown away. Only a normal
// exit with code 0 counts as acceptance, so a crash of msgfmt is a refusal.
bool MsgfmtAccepts(const TempDir& dir, const std::string& field) {
  WriteBytes(dir.File("rule.po"), CatalogWith(field, CountIn(field)));
  QProcess msgfmt;
  msgfmt.start("msgfmt",
               {"--check", "-o", "/dev/null", QString::fromStdString(dir.File("rule.po"))});
  // waitForFinished gives false after ten seconds and also when the program could not start, so a
  // machine without msgfmt fails here instead of passing off a verdict.
  EXPECT_TRUE(msgfmt.waitForFinished(10000));
  return msgfmt.exitStatus() == QProcess::NormalExit && msgfmt.exitCode() == 0;
}

// Python's own reading of a C plural expression, for n = 0..1000.
std::vector<int> PythonForms(const std::string& expression) {
  QProcess python;
  // The expression travels as an argument of its own and not as part of the script, so no shell or
  // Python quoting can change it.
  python.start("python3", {"-c",
                           "import gettext,sys\nf=gettext.c2py(sys.argv[1])\n"
                           "print(' '.join(str(f(n)) for n in range(1001)))",
                           QString::fromStdString(expression)});
  EXPECT_TRUE(python.waitForFinished(10000));
  std::vector<int> forms;
  // The last word carries the newline that print adds, hence the trimming. If Python fails, there
  // is no list to split and the result is far too short, which the caller's size check catches.
  for (const QString& word : QString::fromUtf8(python.readAllStandardOutput()).split(' '))
    forms.push_back(word.trimmed().toInt());
  return forms;
}

// Turns "nplurals=2; plural=n != 1;" into "n != 1": the 7 skips "plural=", and the next semicolon
// ends the text. Without a final semicolon the second find gives npos and the rest is kept whole.
// The field must hold "plural=", which is so for the valid rows this is called with.
std::string ExpressionOf(const std::string& field) {
  std::string expression = field.substr(field.find("plural=", field.find(';')) + 7);
  return expression.substr(0, expression.find(';'));
}

TEST(PluralRule, AgreesWithGettextOnEveryRule) {
  TempDir dir;
  for (const RuleCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // The value is passed without the "Plural-Forms:" name that the fallback test below writes
    // before it, so the reader must take both. A longest entry of 0 makes the fallback two forms.
    const PluralRule rule = ReadPluralRule(c.field, 0);
    EXPECT_EQ(rule.origin == PluralRule::Origin::kHeader, c.valid) << rule.problem;
    EXPECT_EQ(MsgfmtAccepts(dir, c.field), c.gettext_accepts);
    // A refused rule must still leave something usable: two forms, a text that says why, and no
    // table of forms. There is then nothing to compare with Python.
    if (!c.valid) {
      EXPECT_EQ(rule.forms, 2);
      EXPECT_FALSE(rule.StatusText().empty());
      EXPECT_TRUE(rule.form_of_n.empty());
      continue;
    }
    EXPECT_EQ(rule.forms, CountIn(c.field));
    const std::vector<int> expected = PythonForms(ExpressionOf(c.field));
    // Both sizes are asserted before the loop indexes the two vectors. Python's range is fixed at
    // 1001 numbers, so a change of kPluralCheckedUpTo stops here until the script follows.
    ASSERT_EQ(expected.size(), kPluralCheckedUpTo + 1);
    ASSERT_EQ(rule.form_of_n.size(), kPluralCheckedUpTo + 1);
    for (std::size_t n = 0; n <= kPluralCheckedUpTo; ++n)
      ASSERT_EQ(rule.form_of_n[n], expected[n]) << "n = " << n;
  }
}

// Expressions are evaluated directly, with no nplurals to limit the result, so any value may come
// out.
TEST(PluralExpression, FollowsCPrecedenceAndGrouping) {
  struct Case {
    const char* text;
    // The last row needs 64 bits: 18446744073709551615 is 2^64 - 1, the largest value the type can
    // hold.
    unsigned long n;
    unsigned long value;
  };
  // Most rows give another value if grouped wrongly. "10 - 4 - 3" is 3 from the left but 9 from
  // the right. "n ? 0 : 1 ? 2 : 3" for n = 1 is 0, but would be 3 if the first conditional were
  // the condition of the second. "!n || 5 / n" for n = 0 must stop at the left side, or it would
  // divide by zero.
  const Case cases[] = {
      {"1 + 2 * 3", 0, 7},
      {"(1 + 2) * 3", 0, 9},
      {"10 - 4 - 3", 0, 3},
      {"100 / 10 / 5", 0, 2},
      {"17 % 5 * 2", 0, 4},
      {"!n + 1", 0, 2},
      {"!n + 1", 3, 1},
      {"!!n", 7, 1},
      {"1 < 2 == 1", 0, 1},
      {"2 > 1 > 0", 0, 1},
      {"n == 1 || n == 2 && 0", 1, 1},
      {"!n || 5 / n", 0, 1},
      {"0 && 5 / n", 0, 0},
      {"n ? 0 : 1 ? 2 : 3", 0, 2},
      {"n ? 0 : 1 ? 2 : 3", 1, 0},
      {"0 ? 1 : 0 ? 2 : 3", 0, 3},
      {"n ? n ? 1 : 2 : 3", 0, 3},
      {"n < 2 ? 0 : 1; junk after", 5, 1},
      {"n <= 2 ? n >= 1 : 4", 2, 1},
      {"18446744073709551615 + 0", 0, 18446744073709551615UL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PluralExpression::Parse(c.text).Evaluate(c.n), c.value);
  }
}

// Separates faults that depend on n, which appear in Evaluate, from those that Parse itself
// refuses.
TEST(PluralExpression, RefusesWhatCannotBeEvaluated) {
  struct Case {
    const char* text;
    unsigned long n;
  };
  const Case faults[] = {{"18446744073709551615 + 1", 0},
                         {"n * 18446744073709551615", 2},
                         {"n - 1", 0},
                         {"5 / (n - n)", 1},
                         {"n % 0", 1}};
  for (const Case& c : faults) {
    SCOPED_TRACE(c.text);
    // Parsing stands outside EXPECT_THROW on purpose: these texts are well formed, and an
    // exception here would fail the test. "n - 1" is a fault for n = 0, where an unsigned result
    // would wrap around, and not for n = 1.
    const PluralExpression expression = PluralExpression::Parse(c.text);
    EXPECT_THROW(expression.Evaluate(c.n), PluralExpressionError);
  }
  // This literal is 2^64, one more than the type can hold, so it is refused without any n.
  EXPECT_THROW(PluralExpression::Parse("18446744073709551616"), PluralExpressionError);
  // The nesting limit lies exactly between these two lines: 98 parentheses around n%2 are read and
  // 99 are not.
  EXPECT_NO_THROW(PluralExpression::Parse(DeepParentheses(98)));
  EXPECT_THROW(PluralExpression::Parse(DeepParentheses(99)), PluralExpressionError);
  // Repeated "!" nests as parentheses do, so it must meet a limit too. At 100,000 levels a parser
  // that calls itself for each one could run out of stack before it reported anything.
  EXPECT_THROW(PluralExpression::Parse(std::string(100000, '!') + "n"), PluralExpressionError);
  EXPECT_THROW(PluralExpression::Parse(DeepParentheses(100000)), PluralExpressionError);
}

// A label lists the first five numbers that get the form, and ends in an ellipsis when more follow
// up to the checked limit.
TEST(PluralRule, LabelsTabsWithTheNumbersTheyServe) {
  // 11 is missing from the first label because n%100!=11 sends it to form 2, and 12 to 14 are
  // missing from the second for the like reason. The rule has forms 0 to 2, so a fourth tab is
  // "unused".
  const PluralRule russian = ReadPluralRule(Cases()[3].field, 3);
  EXPECT_EQ(russian.TabLabel(0), "1, 21, 31, 41, 51\u2026");
  EXPECT_EQ(russian.TabLabel(1), "2, 3, 4, 22, 23\u2026");
  EXPECT_EQ(russian.TabLabel(2), "0, 5, 6, 7, 8\u2026");
  EXPECT_EQ(russian.TabLabel(3), "unused");

  // The last form collects what the others leave: for n = 100, n%100 is 0, which is neither 3 to
  // 10 nor 11 and above, so form 5 is picked. 101, 102 and 200 go the same way.
  const PluralRule arabic = ReadPluralRule(Cases()[5].field, 6);
  const char* const arabic_labels[] = {"0",
                                       "1",
                                       "2",
                                       "3, 4, 5, 6, 7\u2026",
                                       "11, 12, 13, 14, 15\u2026",
                                       "100, 101, 102, 200, 201\u2026"};
  for (int form = 0; form < 6; ++form) EXPECT_EQ(arabic.TabLabel(form), arabic_labels[form]);

  // Form 1 serves exactly five numbers, so no ellipsis follows. Form 2 is within nplurals but is
  // never picked, and reads "unused" just like a form beyond nplurals.
  const PluralRule five = ReadPluralRule("nplurals=3; plural=n>=1 && n<=5 ? 1 : 0;", 0);
  EXPECT_EQ(five.TabLabel(1), "1, 2, 3, 4, 5");
  EXPECT_EQ(five.TabLabel(2), "unused");
  EXPECT_EQ(ReadPluralRule("nplurals=1; plural=0;", 0).TabLabel(0), "0, 1, 2, 3, 4\u2026");
  // With a fallback there is no table of forms, so the label is empty, not "unused".
  EXPECT_EQ(ReadPluralRule("", 4).TabLabel(0), "");
}

// A valid expression of at least `bytes` bytes that gives 0: a balanced
// tree of sums in parentheses, "((n*0+n*0)+(n*0+n*0))", a few dozen deep,
// which takes as long to evaluate as it is long.
std::string BalancedSum(std::size_t bytes) {
  // Each round turns a length s into 2s + 3: 3, 9, 21 and so on. Asked for 3 MB, it stops after 20
  // rounds at about 6 MB. That is well within the nesting limit, so it is the length that gets
  // such an expression refused.
  std::string tree = "n*0";
  while (tree.size() < bytes) tree = "(" + tree + "+" + tree + ")";
  return tree;
}

// Without a rule in force the number of forms is that of the longest entry, but at least 2. The
// status text tells a missing field from a faulty one, and is empty when the header's rule is
// used.
TEST(PluralRule, FallsBackToTheLongestEntryAndSaysWhy) {
  struct Case {
    std::string header;
    int longest_entry;
    int forms;
    std::string status;
  };
  // The rows around kMaxPluralExpressionBytes test the exact limit: "0" and one space less than
  // the limit fill it and pass, and one space more is refused. A semicolon, a line end or the end
  // of the header closes the expression. A valid rule wins over a longer entry, as with 3 forms
  // against 5, and a fallback may exceed ten forms, as with 12.
  const Case cases[] = {
      {"Content-Type: text/plain; charset=UTF-8\n", 3, 3,
       "Plural-Forms is missing from the header: 3 forms assumed"},
      {"", 0, 2, "Plural-Forms is missing from the header: 2 forms assumed"},
      {"Plural-Forms: nplurals = 2; plural=n != 1;\n", 1, 2,
       "Plural-Forms is missing from the header: 2 forms assumed"},
      {"Plural-Forms: nplurals=2; plural=n/0;\n", 4, 4,
       "Plural-Forms in the header is not valid (division by zero for n = 0): 4 forms assumed"},
      {"Plural-Forms: nplurals=2; plural=n;\n", 2, 2,
       "Plural-Forms in the header is not valid (form 2 for n = 2, but nplurals = 2): 2 forms "
       "assumed"},
      {"Plural-Forms: nplurals=12; plural=n%12;\n", 12, 12,
       "Plural-Forms in the header is not valid (nplurals = 12 is not between 1 and 10): 12 forms "
       "assumed"},
      {"Plural-Forms: nplurals=2; plural=0x1;\n", 2, 2,
       "Plural-Forms in the header is not valid (unexpected \"x\"): 2 forms assumed"},
      {"Plural-Forms: nplurals=99999999999999999999999; plural=0;\n", 2, 2,
       "Plural-Forms in the header is not valid (nplurals = 99999999999999999999999 is not between "
       "1 and 10): 2 forms assumed"},
      {"Plural-Forms: nplurals=3; plural=n%3;\n", 5, 3, ""},
      // No expression longer than 64 KB is evaluated, however valid.
      {"Plural-Forms: nplurals=2; plural=0" + std::string(kMaxPluralExpressionBytes - 1, ' ') +
           ";\n",
       2, 2, ""},
      {"Plural-Forms: nplurals=2; plural=0" + std::string(kMaxPluralExpressionBytes, ' ') + ";\n",
       3, 3,
       "Plural-Forms in the header is not valid (the expression is longer than 64 KB): 3 forms "
       "assumed"},
      {"Plural-Forms: nplurals=2; plural=0" + std::string(kMaxPluralExpressionBytes, ' '), 2, 2,
       "Plural-Forms in the header is not valid (the expression is longer than 64 KB): 2 forms "
       "assumed"},
      {"Plural-Forms: nplurals=2; plural=" + BalancedSum(3 << 20) + ";\n", 2, 2,
       "Plural-Forms in the header is not valid (the expression is longer than 64 KB): 2 forms "
       "assumed"},
      // What follows the expression's end is no part of it.
      {"Plural-Forms: nplurals=2; plural=n!=1;" + std::string(kMaxPluralExpressionBytes, ' '), 2, 2,
       ""},
      {"Plural-Forms: nplurals=2; plural=n!=1\nX-Long: " +
           std::string(kMaxPluralExpressionBytes, 'x') + "\n",
       2, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const PluralRule rule = ReadPluralRule(c.header, c.longest_entry);
    EXPECT_EQ(rule.forms, c.forms);
    EXPECT_EQ(rule.StatusText(), c.status);
  }
}

TEST(PluralRule, ReadsTheHeaderEntryAsGettextDecodesIt) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string header;
    // The value as it must come out: pieces joined, escapes decoded, and line ends of the file
    // itself left out.
    std::string msgstr;
    bool valid;
  };
  const Case cases[] = {
      {"split across pieces",
       "msgid \"\"\nmsgstr \"\"\n\"Language: ru\\n\"\n\"Plural-Forms: nplurals=2; plu\"\n\"ral=n "
       "!= 1\\n\"\n",
       "Language: ru\nPlural-Forms: nplurals=2; plural=n != 1\n", true},
      {"CR LF file, escapes",
       "# comment\r\nmsgid \"\"\r\nmsgstr \"X: \\\"q\\\" \\\\ \\t\\n\"\r\n\"Plural-Forms: "
       "nplurals=1; plural=0;\\n\"\r\n",
       "X: \"q\" \\ \t\nPlural-Forms: nplurals=1; plural=0;\n", true},
      {"a field in a comment does not count",
       "# Plural-Forms: nplurals=2; plural=n != 1;\nmsgid \"\"\nmsgstr \"Language: de\\n\"\n",
       "Language: de\n", false},
      {"no header entry", "msgid \"x\"\nmsgstr \"Plural-Forms: nplurals=1; plural=0;\\n\"\n", "",
       false},
      {"pieces after a tab, a form feed and a line of white space",
       "msgid \"\"\nmsgstr\t\"\"\n\t\"Language: ru\\n\"\n \t\n\f\"Plural-Forms: nplurals=1; "
       "plural=0;\\n\"\t\n",
       "Language: ru\nPlural-Forms: nplurals=1; plural=0;\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An ordinary entry is added after the header under test, since LoadPo throws NoEntries for a
    // text in which it finds none.
    const auto catalog = LoadText(dir, c.header + "\n#: a.c:1\nmsgid \"a\"\nmsgstr \"b\"\n");
    const std::string msgstr = catalog->Layout().header;
    EXPECT_EQ(msgstr, c.msgstr);
    EXPECT_EQ(ReadPluralRule(msgstr, 2).origin == PluralRule::Origin::kHeader, c.valid);
  }
  // A header entry with a reference line of its own is the header all the
  // same, and its rule the catalog's.
  const auto listed = LoadText(dir,
                               "#: header\nmsgid \"\"\nmsgstr \"\"\n\"Plural-Forms: nplurals=3; "
                               "plural=n%10==1 ? 0 : n%10==2 ? 1 : 2;\\n\"\n\n"
                               "#: a.c:1\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\n");
  // This goes through the rule the catalog set up while loading. The entry has msgstr[0] alone, so
  // 3 forms can only come from the header.
  EXPECT_EQ(listed->Plurals.rule().origin, PluralRule::Origin::kHeader);
  EXPECT_EQ(listed->Plurals.rule().forms, 3);
}

}  // namespace
