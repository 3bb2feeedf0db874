/*
 * Checks PO text by running gettext's msgfmt on a temporary copy and turning its error output into
 * problems tied to catalog slots. ValidateText waits for the process, while BackgroundValidation
 * lets the event loop deliver the end, a failed start or the timeout, which all meet in Finish.
 * Both share the copy, the set-up and Verdict, which passes the output to ParseCheckerOutput;
 * there an EntryMap built from the same text turns line numbers into entries. EmptyPluralForms
 * runs no process and looks at the catalog itself.
 */
#include "4_session/catalog_validation.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <algorithm>

#include "3_catalog/pot_mod.h"
#include "4_session/entry_state.h"

namespace {

// The first reference of `record`, or "" when it has no "#:" line.
std::string ReferenceOf(std::string_view text, const PoRecord& record) {
  if (record.references.empty()) return std::string();
  // Only the first reference line is read and only its first word kept: "#: a.c:10 b.c:20" gives
  // "a.c:10".
  const std::string_view line = LineAt(text, record.references.begin).Content(text);
  std::string_view rest = line.substr(ClassifyLine(line).rest);
  const std::size_t first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string();
  rest.remove_prefix(first);
  return std::string(rest.substr(0, rest.find_first_of(" \t")));
}

// The index of the first "msgstr[i]" that `message` names, or -1.
int FormNamed(std::string_view message) {
  for (std::size_t at = message.find("msgstr["); at != std::string_view::npos;
       at = message.find("msgstr[", at + 1)) {
    std::size_t end = at + 7;
    int form = 0;
    // The bound keeps `form` from overflowing: "msgstr[12345]" leaves the loop at the 5, fails the
    // test for ']' below, and the search goes on.
    while (end < message.size() && message[end] >= '0' && message[end] <= '9' && form < 1000)
      form = form * 10 + (message[end++] - '0');
    if (end > at + 7 && end < message.size() && message[end] == ']') return form;
  }
  return -1;
}

// Where each line of `text` starts; line n (counted from 1) at [n - 1].
std::vector<std::size_t> LineStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  ForEachLine(text, 0, text.size(), [&](const PoLine& line) { starts.push_back(line.begin); });
  // A text ending in a newline gets one more, empty line, so that a message about the end of the
  // file still has an offset: "a\nb\n" gives 0, 2 and 4.
  if (starts.empty() || (!text.empty() && text.back() == '\n')) starts.push_back(text.size());
  return starts;
}

// The entries of `text` that the checker's lines can name, as the one reader
// divides them.
class EntryMap {
 public:
  explicit EntryMap(std::string_view text) : text_(text), starts_(LineStarts(text)) {
    try {
      PotMod::ReadPo(std::string(text), catalog_);
    } catch (const FileError&) {
      return;  // nothing to name but the file
    }
    const PoLayout& layout = catalog_.Layout();
    // Records that are not listed keep -1, so a problem in one of them can have a reference but no
    // slot.
    slot_of_.assign(layout.records.size(), -1);
    for (std::size_t s = 0; s < layout.listed.size(); ++s)
      slot_of_[layout.listed[s]] = static_cast<std::int32_t>(s);
  }

  // Fills in the slot and reference of `problem` from its line.
  void Locate(ValidationProblem& problem) const {
    // These values stay for whatever belongs to no entry: no line number, a line past the end, a
    // line before the first record, or the header.
    problem.slot = -1;
    problem.reference = "header";
    if (problem.line < 1 || static_cast<std::size_t>(problem.line) > starts_.size()) return;
    const std::size_t offset = starts_[static_cast<std::size_t>(problem.line) - 1];
    const std::vector<PoRecord>& records = catalog_.Layout().records;
    // Finds the first record that starts after the offset; the one before it is taken. With
    // records at 0, 50 and 120, offset 70 finds 120 and so names the record at 50. The records
    // must be in order of their start.
    const auto after = std::upper_bound(
        records.begin(), records.end(), offset,
        [](std::size_t value, const PoRecord& r) { return value < r.entry.begin; });
    if (after == records.begin()) return;
    const std::size_t index = static_cast<std::size_t>(after - records.begin()) - 1;
    if (static_cast<std::int32_t>(index) == catalog_.Layout().header_record) return;
    const std::string reference = ReferenceOf(catalog_.PoText, records[index]);
    if (!reference.empty()) problem.reference = reference;
    problem.slot = slot_of_[index];
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> starts_;
  Catalog catalog_;
  std::vector<std::int32_t> slot_of_;
};

// Writes `text` to a fresh temporary file that goes when the object goes.
std::unique_ptr<QTemporaryFile> TemporaryCopy(const std::string& text) {
  auto copy = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/translate-check-XXXXXX.po");
  if (!copy->open())
    throw CheckerError(CheckerError::Kind::kNoCopy, "cannot write a temporary copy to check: " +
                                                        copy->errorString().toStdString());
  const qint64 size = static_cast<qint64>(text.size());
  // The flush brings out a write error that buffering would hide, and puts the whole text where
  // another process can read it.
  if (copy->write(text.data(), size) != size || !copy->flush())
    throw CheckerError(CheckerError::Kind::kNoCopy, "cannot write a temporary copy to check: " +
                                                        copy->errorString().toStdString());
  // Closing leaves the file on disk under its name; it is removed with the object, which must
  // therefore outlive the check.
  copy->close();
  return copy;
}

// Prepares `process` to check the file at `path`; the checker speaks plain
// English so that its messages read the same everywhere.
void SetUpChecker(QProcess& process, const QString& path) {
  const QString msgfmt = QStandardPaths::findExecutable(QStringLiteral("msgfmt"));
  if (msgfmt.isEmpty())
    throw CheckerError(CheckerError::Kind::kNotInstalled,
                       "gettext's msgfmt is not installed (Debian package gettext)");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // LC_ALL overrides the other locale variables; LANGUAGE, which gettext can also consult for
  // messages, is taken out as well.
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  env.remove(QStringLiteral("LANGUAGE"));
  process.setProcessEnvironment(env);
  process.setProgram(msgfmt);
  // Fuzzy entries are checked too (-f), the compiled result is thrown away, and "--" keeps the
  // path from being read as an option.
  process.setArguments({QStringLiteral("--check"), QStringLiteral("-f"), QStringLiteral("-o"),
                        QStringLiteral("/dev/null"), QStringLiteral("--"), path});
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardInputFile(QProcess::nullDevice());
}

// The verdict of a checker that has ended, or the reason there is none.
std::vector<ValidationProblem> Verdict(QProcess& process, const QTemporaryFile& copy,
                                       const std::string& text) {
  // Comes first, because the exit code means nothing after a crash.
  if (process.exitStatus() != QProcess::NormalExit)
    throw CheckerError(CheckerError::Kind::kCrashed, "msgfmt ended abnormally");
  const QByteArray output = process.readAllStandardError();
  // The parser compares the file name byte by byte with the start of each line, so it gets the
  // name encoded as a file name.
  std::vector<ValidationProblem> problems = ParseCheckerOutput(
      std::string_view(output.constData(), static_cast<std::size_t>(output.size())),
      QFile::encodeName(copy.fileName()).toStdString(), text);
  // A non-zero exit code with problems found is a normal verdict; only one that no problem
  // explains is a failure. Problems reported with exit code 0 are returned as well.
  if (process.exitCode() != 0 && problems.empty())
    throw CheckerError(CheckerError::Kind::kFailed,
                       "msgfmt failed: " + output.trimmed().toStdString());
  return problems;
}

}  // namespace

std::vector<ValidationProblem> ParseCheckerOutput(std::string_view output,
                                                  std::string_view file_name,
                                                  std::string_view text) {
  const EntryMap map(text);
  std::vector<ValidationProblem> problems;
  bool continuing = false;
  std::vector<PoLine> lines;
  ForEachLine(output, 0, output.size(), [&](const PoLine& line) { lines.push_back(line); });
  for (const PoLine& line : lines) {
    std::string_view content = line.Content(output);
    if (content.empty()) continue;
    if (content[0] == ' ' || content[0] == '\t') {
      // A message of several lines goes on indented.
      if (continuing) {
        const std::size_t first = content.find_first_not_of(" \t");
        problems.back().message += ' ';
        problems.back().message += content.substr(first);
      }
      continue;
    }
    // Set again only once a problem is stored, so an indented line after a skipped one is not
    // added to an earlier problem, and problems.back() is used only when there is one.
    continuing = false;
    // Lines that do not start with the file name and a colon, such as a closing summary from
    // msgfmt, belong to no entry.
    if (content.size() <= file_name.size() || content.substr(0, file_name.size()) != file_name ||
        content[file_name.size()] != ':')
      continue;
    content.remove_prefix(file_name.size() + 1);
    ValidationProblem problem;
    std::size_t digits = 0;
    while (digits < content.size() && content[digits] >= '0' && content[digits] <= '9') ++digits;
    if (digits > 0 && digits < 10 && digits < content.size() && content[digits] == ':') {
      problem.line = std::stoi(std::string(content.substr(0, digits)));
      content.remove_prefix(digits + 1);
      // A column, where the checker gives one, says nothing more of the entry.
      std::size_t column = 0;
      while (column < content.size() && content[column] >= '0' && content[column] <= '9') ++column;
      if (column > 0 && column < content.size() && content[column] == ':')
        content.remove_prefix(column + 1);
    }
    const std::size_t first = content.find_first_not_of(' ');
    problem.message = first == std::string_view::npos ? "" : std::string(content.substr(first));
    problem.form = FormNamed(problem.message);
    // Needs the line number, so it comes after the parsing above.
    map.Locate(problem);
    problems.push_back(std::move(problem));
    continuing = true;
  }
  return problems;
}

std::vector<ValidationProblem> EmptyPluralForms(const Catalog& catalog) {
  std::vector<ValidationProblem> problems;
  const PluralForms& plurals = catalog.Plurals;
  for (std::int32_t slot = 0; slot < plurals.size(); ++slot) {
    if (!plurals.IsPlural(slot)) continue;
    std::vector<int> empty;
    for (int form = 0; form < plurals.FormCount(slot); ++form)
      if (!plurals.FormHoldsText(slot, form)) empty.push_back(form);
    // Only entries translated in part are reported: of three forms with form 1 empty, that one is
    // named; with all three empty the entry is merely untranslated.
    if (empty.empty() || static_cast<int>(empty.size()) == plurals.FormCount(slot)) continue;
    const std::size_t s = static_cast<std::size_t>(slot);
    const std::string reference = s < catalog.Layout().listed.size()
                                      ? ReferenceOf(catalog.PoText, catalog.Record(slot))
                                      : std::string();
    for (int form : empty) {
      ValidationProblem problem;
      problem.slot = slot;
      problem.reference = reference.empty() ? "header" : reference;
      problem.message = "plural form " + std::to_string(form) + " is empty";
      problem.form = form;
      problems.push_back(std::move(problem));
    }
  }
  return problems;
}

std::vector<ValidationProblem> ValidateText(const std::string& text, int time_limit_ms) {
  const std::unique_ptr<QTemporaryFile> copy = TemporaryCopy(text);
  QProcess process;
  SetUpChecker(process, copy->fileName());
  process.start();
  if (!process.waitForStarted(time_limit_ms))
    throw CheckerError(CheckerError::Kind::kNotStarted,
                       "msgfmt could not be started: " + process.errorString().toStdString());
  if (!process.waitForFinished(time_limit_ms)) {
    // The process is ended and waited for before the throw destroys it and removes the copy it
    // reads.
    process.kill();
    process.waitForFinished(1000);
    throw CheckerError(
        CheckerError::Kind::kTimedOut,
        "msgfmt did not finish within " + std::to_string(time_limit_ms / 1000) + " seconds");
  }
  return Verdict(process, *copy, text);
}

BackgroundValidation::BackgroundValidation() { timer_.setSingleShot(true); }

BackgroundValidation::~BackgroundValidation() {
  done_ = nullptr;
  if (process_) {
    // Signals are cut before the kill, or the wait could emit finished and run Finish inside the
    // destructor.
    process_->disconnect();
    process_->kill();
    process_->waitForFinished(1000);
  }
}

bool BackgroundValidation::Running() const { return process_ != nullptr; }

// Replaces a check still running, whose callback is dropped without being called. The text and its
// copy are kept in members because Verdict needs both when the process ends.
void BackgroundValidation::Start(std::string text, std::function<void(const Outcome&)> done,
                                 int time_limit_ms) {
  if (process_) {
    process_->disconnect();
    process_->kill();
    process_->waitForFinished(1000);
    process_.reset();
  }
  // Drops the timeout connection of the run before; otherwise each Start would add another, with
  // its own limit in the message.
  timer_.disconnect();
  ++run_;
  done_ = std::move(done);
  text_ = std::move(text);
  try {
    copy_ = TemporaryCopy(text_);
    process_ = std::make_unique<QProcess>();
    SetUpChecker(*process_, copy_->fileName());
  } catch (const CheckerError& e) {
    process_.reset();
    Outcome outcome;
    outcome.error = e.what();
    // Reported from the event loop, as a check that ran would be.
    QTimer::singleShot(0, &timer_, [this, outcome, run = run_] {
      // A Start made before this fires has raised run_, so the stale failure is dropped instead of
      // ending the newer check.
      if (run == run_) Finish(outcome);
    });
    return;
  }
  QObject::connect(process_.get(), &QProcess::finished, &timer_, [this] {
    Outcome outcome;
    try {
      // Judged before Finish, which gives up the process and the copy read here. A crash arrives
      // here too, and Verdict reports it by throwing.
      outcome.problems = Verdict(*process_, *copy_, text_);
    } catch (const CheckerError& e) {
      outcome.error = e.what();
    }
    Finish(std::move(outcome));
  });
  QObject::connect(process_.get(), &QProcess::errorOccurred, &timer_,
                   [this](QProcess::ProcessError error) {
                     // Only a failed start comes without a finished signal; a crash emits both and
                     // is left to the handler above.
                     if (error != QProcess::FailedToStart) return;
                     Finish({{}, "msgfmt could not be started"});
                   });
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, time_limit_ms] {
    Finish(
        {{}, "msgfmt did not finish within " + std::to_string(time_limit_ms / 1000) + " seconds"});
  });
  process_->start();
  timer_.start(time_limit_ms);
}

// Ends a run on every path that reports, and calls the callback at most once.
void BackgroundValidation::Finish(Outcome outcome) {
  timer_.stop();
  if (process_) {
    // This may be running inside a signal of this very process, so it cannot be deleted here;
    // deleteLater frees it once control is back in the event loop.
    QProcess* process = process_.release();
    // Cut before the kill, so that the finished signal it causes does not enter Finish again.
    process->disconnect();
    if (process->state() != QProcess::NotRunning) {
      process->kill();
      process->waitForFinished(1000);
    }
    process->deleteLater();
  }
  copy_.reset();
  // Moved out before the call so that the callback may call Start: process_ is already empty, and
  // the new callback is not wiped afterwards.
  std::function<void(const Outcome&)> done = std::move(done_);
  done_ = nullptr;
  if (done) done(outcome);
}
