#pragma once

#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "3_catalog/catalog.h"

// Checking a catalog's text with gettext's own rules: format strings as the
// entries' format flags ask, the header and the domain, fuzzy entries
// included. The check is `msgfmt --check -f` from gettext, run as a child
// process on a temporary copy, so that a checker that fails or hangs never
// takes the editor with it.

// One message of the checker.
struct ValidationProblem {
  // The listed entry the message is about, or -1 for the header, for the file
  // as a whole and for an entry that is not listed.
  std::int32_t slot = -1;
  // The entry's first reference ("src/main.c:12"), or "header" when the
  // message names no entry that has one.
  std::string reference;
  // The checker's own words, continuation lines joined by a space.
  std::string message;
  // The line of the checked text the message names; 0 when it names none.
  std::int32_t line = 0;
  // The plural form the message is about ("msgstr[2]"), or -1.
  int form = -1;
};

// The checker could not give a verdict: it is not installed, could not be
// started, ended abnormally or ran out of time. kind() says which.
class CheckerError : public std::runtime_error {
 public:
  enum class Kind {
    kNotInstalled,  // no msgfmt on the PATH (Debian package gettext)
    kNoCopy,        // the temporary copy to check could not be written
    kNotStarted,    // msgfmt could not be started
    kCrashed,       // msgfmt ended abnormally
    kTimedOut,      // msgfmt did not finish in time
    kFailed,        // msgfmt failed without naming a problem
  };
  CheckerError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

// The most a check may take before it is stopped, in milliseconds.
inline constexpr int kCheckerTimeLimitMs = 20000;

// Checks `text` (a whole PO file) and returns the checker's messages in the
// order given, the closing count left out; none when it found nothing.
// Blocks until the checker ends or `time_limit_ms` passes. Throws
// CheckerError when no verdict could be had.
std::vector<ValidationProblem> ValidateText(const std::string& text,
                                            int time_limit_ms = kCheckerTimeLimitMs);

// The problems in msgfmt's standard error `output` for `text` checked as the
// file `file_name`: each message that begins with `file_name` and a colon,
// with its line mapped to the entry of `text` that holds it.
std::vector<ValidationProblem> ParseCheckerOutput(std::string_view output,
                                                  std::string_view file_name,
                                                  std::string_view text);

// A problem for each empty form of every listed plural entry of `catalog` in
// which some forms hold text and others do not: "plural form <i> is empty",
// the reference being the entry's first one. gettext accepts such entries and
// the program then prints an empty text for the numbers of those forms.
std::vector<ValidationProblem> EmptyPluralForms(const Catalog& catalog);

// A check that runs in the background while the window goes on working. At
// most one runs at a time; starting another stops the one running. Needs the
// thread's event loop to report.
class BackgroundValidation {
 public:
  BackgroundValidation();
  // Stops a check that is still running, without reporting it.
  ~BackgroundValidation();
  BackgroundValidation(const BackgroundValidation&) = delete;
  BackgroundValidation& operator=(const BackgroundValidation&) = delete;

  // What a finished check found; `error` is empty when the checker gave a
  // verdict, otherwise it says why none could be had.
  struct Outcome {
    std::vector<ValidationProblem> problems;
    std::string error;
  };

  // Starts checking `text` and returns at once; `done` is called from the
  // event loop when the check ends, fails or passes `time_limit_ms`.
  void Start(std::string text, std::function<void(const Outcome&)> done,
             int time_limit_ms = kCheckerTimeLimitMs);

  // True while a check is under way.
  bool Running() const;

 private:
  void Finish(Outcome outcome);

  std::unique_ptr<QTemporaryFile> copy_;
  std::unique_ptr<QProcess> process_;
  QTimer timer_;
  std::string text_;
  std::uint64_t run_ = 0;  // tells a report of an earlier start from this one
  std::function<void(const Outcome&)> done_;
};
