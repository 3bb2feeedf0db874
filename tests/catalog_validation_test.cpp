/*
 * Checks that what msgfmt says about a catalog is traced back to the entry it concerns, and that a
 * checker which hangs, crashes or is absent surfaces as an error instead of an empty list of
 * problems. The table test runs whatever msgfmt the PATH offers, another feeds fixed output to the
 * parser, and the failure tests put a script in msgfmt's place. PATH belongs to the whole process,
 * so a test that changes it has to restore it before the next check starts. The background test
 * needs a Qt application object to run its event loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <filesystem>

#include "4_session/catalog_validation.h"
#include "tests/test_support.h"

namespace {

// The fields are filled in because a missing one is reported against slot -1, and the clean case
// would then no longer come back empty.
const char* const kHeader =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: demo 1.0\\n\"\n"
    "\"PO-Revision-Date: 2024-01-01 00:00+0000\\n\"\n"
    "\"Last-Translator: A <a@example.org>\\n\"\n"
    "\"Language-Team: German <de@example.org>\\n\"\n"
    "\"Language: de\\n\"\n"
    "\"MIME-Version: 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n";

struct Expected {
  // Zero-based position among the entries after the header, -1 for the header itself. An entry
  // without a reference line still takes a number, which is why the last case expects slot 2.
  int slot;
  // The first reference of the entry: "#: a.c:2 b.c:9" gives "a.c:2". Problems of slot -1 carry
  // "header" instead.
  std::string reference;
  std::string words;  // a piece of gettext's message
};

struct Case {
  const char* name;
  std::string text;
  std::vector<Expected> problems;
};

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Later tests pick rows 0 (clean) and 1 (one problem, in slot 1) by index, so new rows belong
// after these two.
std::vector<Case> Cases() {
  const std::string h = kHeader;
  return {
      {"clean", h + "\n#: a.c:1\n#, c-format\nmsgid \"Hello %s\"\nmsgstr \"Hallo %s\"\n", {}},
      {"%s against %d",
       h + "\n#: a.c:1\nmsgid \"ok\"\nmsgstr \"gut\"\n\n#: a.c:2 b.c:9\n#, c-format\n"
           "msgid \"Hello %s\"\nmsgstr \"Hallo %d\"\n",
       {{1, "a.c:2", "format specifications"}}},
      {"missing trailing \\n",
       h + "\n#: a.c:1\nmsgid \"Line\\n\"\nmsgstr \"Zeile\"\n\n#: a.c:2\nmsgid \"x\"\nmsgstr "
           "\"y\"\n",
       {{0, "a.c:1", "end with '\\n'"}}},
      {"bad header",
       "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
       "\n#: a.c:1\nmsgid \"x\"\nmsgstr \"y\"\n",
       {{-1, "header", "Project-Id-Version"}, {-1, "header", "Language"}}},
      {"fuzzy entry with a format error",
       h + "\n#: a.c:1\nmsgid \"a\"\nmsgstr \"b\"\n\n#: a.c:2\nmsgid \"c\"\nmsgstr \"d\"\n\n"
           "#: a.c:3\n#, fuzzy, c-format\nmsgid \"%d files\"\nmsgstr \"%s Dateien\"\n",
       {{2, "a.c:3", "format specifications"}}},
      {"CR LF lines",
       WithCrLf(h + "\n#: a.c:1\n#, c-format\nmsgid \"%s\"\nmsgstr \"%d\"\n"),
       {{0, "a.c:1", "format specifications"}}},
      {"entry after one without a reference line",
       h + "\n#: a.c:1\nmsgid \"a\"\nmsgstr \"b\"\n\n#. no reference line\nmsgid \"c\"\nmsgstr "
           "\"d\"\n"
           "\n#: z.c:7\n#, c-format\nmsgid \"%s\"\nmsgstr \"%d\"\n",
       {{2, "z.c:7", "format specifications"}}},
  };
}

// Every problem of each case is found and names its entry; nothing else of
// note is reported about the entries.
TEST(CatalogValidationTest, MapsEachProblemToItsEntry) {
  for (const Case& k : Cases()) {
    const std::vector<ValidationProblem> found = ValidateText(k.text);
    for (const Expected& e : k.problems) {
      bool seen = false;
      for (const ValidationProblem& p : found)
        seen |= p.slot == e.slot && p.reference == e.reference &&
                p.message.find(e.words) != std::string::npos;
      EXPECT_TRUE(seen) << k.name << ": no problem at " << e.reference << " saying " << e.words;
    }
    // The reverse check compares slots alone, since one entry may draw several messages: the bad
    // header lacks more fields than the two listed, and those complaints also land on slot -1.
    for (const ValidationProblem& p : found) {
      bool expected = false;
      for (const Expected& e : k.problems) expected |= p.slot == e.slot;
      EXPECT_TRUE(expected) << k.name << ": unexpected " << p.reference << ": " << p.message;
      EXPECT_GT(p.line, 0) << k.name << ": " << p.message;
    }
    if (k.problems.empty()) {
      EXPECT_TRUE(found.empty()) << k.name;
    }
  }
}

TEST(CatalogValidationTest, ReadsTheCheckersLines) {
  const std::string text = "msgid \"\"\nmsgstr \"\"\n\n#: a:1\nmsgid \"x\"\nmsgstr \"y\"\n";
  const std::string output =
      "/tmp/f.po: warning: Charset missing in header.\n"
      "               Message conversion to user's charset will not work.\n"
      "/tmp/f.po:5:3: invalid multibyte sequence\n"
      "/tmp/f.po:99: past the end\n"
      "/tmp/f.pot:5: another file\n"
      "msgfmt: found 1 fatal error\n";
  // Three problems remain of the six lines: the indented line is joined to the warning above it
  // with a single space, while the one for f.pot, whose name merely starts like f.po, and msgfmt's
  // own summary are dropped.
  const std::vector<ValidationProblem> found = ParseCheckerOutput(output, "/tmp/f.po", text);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].message,
            "warning: Charset missing in header. Message conversion to user's charset will not "
            "work.");
  EXPECT_EQ(found[0].slot, -1);
  EXPECT_EQ(found[0].line, 0);
  EXPECT_EQ(found[1].message, "invalid multibyte sequence");
  EXPECT_EQ(found[1].slot, 0);
  EXPECT_EQ(found[1].reference, "a:1");
  EXPECT_EQ(found[2].slot, -1);
  EXPECT_EQ(found[2].reference, "header");
}

// A stand-in for msgfmt on the PATH while it lives.
class FakeChecker {
 public:
  // The script's directory goes in front of the old PATH, so it is found before a real msgfmt
  // while commands such as sleep still resolve.
  explicit FakeChecker(const std::string& script) : old_path_(qgetenv("PATH")) {
    const std::string path = dir_.File("msgfmt");
    WriteBytes(path, "#!/bin/sh\n" + script + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    qputenv("PATH", QByteArray::fromStdString(dir_.path().string()) + ":" + old_path_);
  }
  // Runs before the members are destroyed, so PATH stops naming the directory while dir_ still
  // exists.
  ~FakeChecker() { qputenv("PATH", old_path_); }

 private:
  TempDir dir_;
  QByteArray old_path_;
};

TEST(CatalogValidationTest, AHangingOrFailingCheckerIsStoppedAndReported) {
  const std::string text = Cases()[1].text;
  {
    // With exec the shell becomes the sleep, so stopping the started process leaves no child
    // behind. The bound of 5000 ms is far below the 30 seconds of sleep, so passing it means the
    // limit cut the run short.
    FakeChecker hang("exec sleep 30");
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(ValidateText(text, 300), CheckerError);
    EXPECT_LT(clock.elapsed(), 5000);
  }
  {
    // $$ is the shell's own process id: the script dies by a signal instead of returning an exit
    // code.
    FakeChecker crash("kill -SEGV $$");
    EXPECT_THROW(ValidateText(text), CheckerError);
  }
  {
    // A failing exit without any message must not pass for a catalog without problems.
    FakeChecker silent_failure("exit 2");
    EXPECT_THROW(ValidateText(text), CheckerError);
  }
  {
    // Nothing called msgfmt anywhere on the PATH.
    const QByteArray old_path = qgetenv("PATH");
    TempDir empty;
    qputenv("PATH", QByteArray::fromStdString(empty.path().string()));
    EXPECT_THROW(ValidateText(text), CheckerError);
    qputenv("PATH", old_path);
  }
}

// Runs the event loop until `done` holds or ten seconds pass.
template <typename Done>
void RunUntil(Done done) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(10);
  // Running out of time ends the loop quietly, so callers have to assert the condition themselves
  // afterwards.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(CatalogValidationTest, ChecksInTheBackground) {
  int argc = 1;
  char name[] = "core_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  BackgroundValidation check;
  std::vector<BackgroundValidation::Outcome> outcomes;
  auto record = [&](const BackgroundValidation::Outcome& o) { outcomes.push_back(o); };

  check.Start(Cases()[0].text, record);  // replaced before it reports
  check.Start(Cases()[1].text, record);
  EXPECT_TRUE(check.Running());
  // Waiting for Running() to end as well gives a stray report of the replaced check time to show
  // up; exactly one outcome, with its problem in slot 1, proves that only the second check
  // reported.
  RunUntil([&] { return !outcomes.empty() && !check.Running(); });
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].error.empty()) << outcomes[0].error;
  ASSERT_EQ(outcomes[0].problems.size(), 1u);
  EXPECT_EQ(outcomes[0].problems[0].slot, 1);

  outcomes.clear();
  {
    // PATH is restored right after Start returns, so this relies on the checker having been looked
    // up by then.
    FakeChecker hang("exec sleep 30");
    check.Start(Cases()[1].text, record, 300);
  }
  RunUntil([&] { return !outcomes.empty(); });
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].error.empty());
  EXPECT_FALSE(check.Running());
}

}  // namespace
