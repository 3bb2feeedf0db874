/*
 * Runs msgmerge as a child process on a temporary copy of the catalog and returns the merged file
 * with the counts read from its standard error. Failures to find, start or finish the process, or
 * to write and open its files, become MergeError under the catalog's own name. MergeTimeLimitMs
 * and HasUnwrappedValues work out, for a caller, the time limit and the wrapping choice that
 * RunMsgmerge takes.
 */
#include "4_session/template_merge.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>

namespace {

constexpr std::size_t kWrapColumns = 79;

// The number after `label` and a space in `line`, or -1.
std::int32_t CountAfter(std::string_view line, std::string_view label) {
  const std::size_t at = line.find(label);
  if (at == std::string_view::npos) return -1;
  const char* first = line.data() + at + label.size();
  const char* last = line.data() + line.size();
  // from_chars skips no blanks, so the label must include the space before the number. It stops at
  // the first character that is not a digit: "fuzzied 3," gives 3.
  std::int32_t value = -1;
  if (std::from_chars(first, last, value).ec != std::errc()) return -1;
  return value;
}

// `text` with every `from` replaced by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // An empty `from` matches at every position, and the loop would never end. The search resumes
  // after the replacement, so a `to` that contains `from` is not replaced again.
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The merger's last lines of standard error, without its progress dots.
std::string Complaint(const QByteArray& output) {
  std::string text = output.toStdString();
  // When the output is nothing but dots, the search gives npos and the whole text is erased.
  text.erase(0, text.find_first_not_of('.'));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  constexpr std::size_t kMost = 2000;
  // The end is what must survive the cut: ParseMergeCounts later looks for the closing line in
  // this text.
  if (text.size() > kMost) text = "..." + text.substr(text.size() - kMost);
  return text;
}

void WriteCopy(const QString& path, const std::string& text, const std::string& name) {
  QFile copy(path);
  const qint64 size = static_cast<qint64>(text.size());
  // flush makes a failed write, such as on a full disk, show here; on closing in the destructor it
  // would go unnoticed.
  if (!copy.open(QIODevice::WriteOnly) || copy.write(text.data(), size) != size || !copy.flush())
    throw MergeError(name,
                     "cannot write a temporary copy to merge: " + copy.errorString().toStdString());
}

}  // namespace

int MergeTimeLimitMs(std::size_t catalog_bytes, std::size_t template_bytes) {
  // 30 s, and 10 s more for each megabyte of the two files: a merge's fuzzy
  // matching grows faster than the files.
  const std::size_t megabytes = (catalog_bytes + template_bytes) / (1 << 20);
  // Sizes are in whole megabytes: under one gives 30 s, five give 80 s, and from 57 on the limit
  // stays at 600 s.
  return static_cast<int>(std::min<std::size_t>(30000 + 10000 * megabytes, 600000));
}

MergeRun ParseMergeCounts(std::string_view output) {
  MergeRun counts;
  // Searched from the end, as an earlier message may hold the same word.
  const std::size_t at = output.rfind("fuzzied ");
  if (at == std::string_view::npos) return counts;
  std::string_view line = output.substr(at);
  line = line.substr(0, line.find('\n'));
  counts.fuzzied = CountAfter(line, "fuzzied ");
  counts.missing = CountAfter(line, "missing ");
  counts.obsolete = CountAfter(line, "obsolete ");
  return counts;
}

MergeRun RunMsgmerge(const std::string& catalog_text, const std::string& catalog_name,
                     const std::string& template_path, bool no_wrap, int time_limit_ms) {
  const QString msgmerge = QStandardPaths::findExecutable(QStringLiteral("msgmerge"));
  if (msgmerge.isEmpty())
    throw MergeError(catalog_name, "gettext's msgmerge is not installed (Debian package gettext)");
  // Removes itself with its files when it goes out of scope, on each throw below too. The process
  // is declared later and so is destroyed first.
  QTemporaryDir folder(QDir::tempPath() + "/translate-merge-XXXXXX");
  if (!folder.isValid())
    throw MergeError(catalog_name, "cannot make a temporary folder to merge in: " +
                                       folder.errorString().toStdString());
  const QString copy = folder.filePath(QStringLiteral("catalog.po"));
  const QString merged = folder.filePath(QStringLiteral("merged.po"));
  WriteCopy(copy, catalog_text, catalog_name);

  QProcess process;
  // Plain English messages, the same everywhere.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // ParseMergeCounts looks for English labels; a translated closing line would leave the counts at
  // -1.
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  env.remove(QStringLiteral("LANGUAGE"));
  process.setProcessEnvironment(env);
  QStringList arguments{QStringLiteral("--previous"), QStringLiteral("--verbose")};
  if (no_wrap) arguments << QStringLiteral("--no-wrap");
  // "--" ends the options, so a template path that starts with a dash is still taken as a file.
  arguments << QStringLiteral("-o") << merged << QStringLiteral("--") << copy
            << QFile::decodeName(QByteArray::fromStdString(template_path));
  process.setProgram(msgmerge);
  process.setArguments(arguments);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted())
    throw MergeError(catalog_name,
                     "msgmerge could not be started: " + process.errorString().toStdString());
  if (!process.waitForFinished(time_limit_ms)) {
    process.kill();
    // Waits for the killed process to end before the folder it writes in is removed.
    process.waitForFinished();
    throw MergeError(catalog_name, "msgmerge gave no result within " +
                                       std::to_string(time_limit_ms / 1000) + " s and was stopped");
  }
  const std::string copy_name = QFile::encodeName(copy).toStdString();
  const std::string complaint =
      ReplaceAll(Complaint(process.readAllStandardError()), copy_name, catalog_name);
  // Checked before the exit code, which means nothing after a crash.
  if (process.exitStatus() != QProcess::NormalExit)
    throw MergeError(catalog_name, "msgmerge ended abnormally" +
                                       (complaint.empty() ? std::string() : ": " + complaint));
  if (process.exitCode() != 0)
    throw MergeError(catalog_name,
                     "msgmerge failed" + (complaint.empty() ? std::string() : ": " + complaint));

  QFile result(merged);
  if (!result.open(QIODevice::ReadOnly))
    throw MergeError(catalog_name,
                     "msgmerge wrote no merged catalog: " + result.errorString().toStdString());
  const QByteArray bytes = result.readAll();
  MergeRun run = ParseMergeCounts(complaint);
  run.text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return run;
}

bool HasUnwrappedValues(std::string_view text, bool utf8) {
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line never has more columns than bytes, so a short one needs no counting.
    if (line.size() <= kWrapColumns) continue;
    // Comment lines other than obsolete and previous values wrap by rules of
    // their own.
    std::string_view value = line;
    // Strips "#~", "#|" or "#~|", so that the keyword or quote behind it can be recognised.
    if (value.starts_with("#~") || value.starts_with("#|")) {
      value.remove_prefix(2);
      if (value.starts_with('|')) value.remove_prefix(1);
    } else if (value.starts_with('#')) {
      continue;
    }
    const std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    value.remove_prefix(first);
    if (!value.starts_with('"') && !value.starts_with("msg")) continue;
    std::size_t columns = 0;
    // Counts the whole line, its "#~" or "#|" mark included, as wrapping is by the full width. In
    // UTF-8, 80 bytes holding two two-byte letters are 78 columns and do not count as long.
    for (char c : line)
      if (!utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
    if (columns > kWrapColumns) return true;
  }
  return false;
}
