/*
 * Finds suggestions for an entry and fills the store they come from. Lookup gathers exact matches,
 * adds similar sources when these give too few different translations, then sorts and drops
 * repeats. Seed reads the machine's compiled catalogs, using a stored size and time stamp to pass
 * over unchanged ones; AddYours runs msgfmt on a saved catalog and reads its output with the same
 * ReadMo. The state they share is the store, and the origin each writer gives its units decides
 * their place among equal scores in Lookup.
 */
#include "4_memory/translation_memory.h"

#include <sys/stat.h>
#include <QDate>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "3_catalog/catalog_language.h"
#include "4_memory/memory_error.h"
#include "4_memory/mo_reader.h"
#include "4_memory/similarity.h"

namespace {

// How many similar sources a store is asked for, to rank by our measure,
// when its own measure differs from ours; and how many more than the
// suggestions wanted when it ranks by ours (a source may give no suggestion
// of its own: the same translation as another, or other forms).
constexpr int kCandidates = 60;
constexpr int kSpareCandidates = 5;
// A compiled catalog larger than this is taken for damage, not read.
constexpr std::int64_t kMaxMoBytes = 64 << 20;

// A singular query ignores `forms` and takes units of exactly one non-empty form. A plural one
// with `forms` 3 refuses a unit of two forms, or one with an empty form.
bool FitsQuery(const MemoryUnit& unit, const MemorySource& query, int forms) {
  if (query.msgid_plural.empty() != unit.source.msgid_plural.empty()) return false;
  if (query.msgid_plural.empty()) return unit.forms.size() == 1 && !unit.forms[0].empty();
  if (static_cast<int>(unit.forms.size()) != forms) return false;
  return std::none_of(unit.forms.begin(), unit.forms.end(),
                      [](const std::string& form) { return form.empty(); });
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TranslationMemory::TranslationMemory(std::unique_ptr<MemoryStore> store)
    : store_(std::move(store)) {}

std::vector<Suggestion> TranslationMemory::Lookup(const std::string& language,
                                                  const MemorySource& query, int forms, int max,
                                                  int min_score) {
  const std::vector<std::string> languages = LanguageFallbacks(language);
  // The sort below needs languages.front(). A `max` of 0 has to stop here too: the last loop
  // compares the size after adding, so it would never equal 0 and everything would be returned.
  if (languages.empty() || max <= 0) return {};
  std::vector<Suggestion> found;
  auto add = [&](const MemoryUnit& unit, int score) {
    if (score < min_score || !FitsQuery(unit, query, forms)) return;
    found.push_back({score, unit.forms, unit.origin, unit.source, unit.language});
  };
  // The context alone separates 100 from 99, so a `min_score` of 100 keeps only matches with the
  // query's own context.
  for (const MemoryUnit& unit : store_->Exact(languages, query.msgid, query.msgid_plural))
    add(unit, unit.source.context == query.context ? 100 : 99);

  // Counts as the last loop does, by joined forms: five exact matches with one and the same
  // translation count as 1, and similar sources are still searched for a `max` of 5.
  auto distinct = [&] {
    std::vector<std::string> seen;
    for (const Suggestion& s : found) {
      const std::string joined = JoinForms(s.forms);
      if (std::find(seen.begin(), seen.end(), joined) == seen.end()) seen.push_back(joined);
    }
    return static_cast<int>(seen.size());
  };
  // Similar sources score 99 at most, so a `min_score` of 100 makes the search pointless.
  if (distinct() < max && min_score < 100 && !query.msgid.empty()) {
    const ScoredText msgid(query.msgid);
    const ScoredText plural(query.msgid_plural);
    std::vector<MemoryUnit> similar =
        store_->SimilarAtLeast(languages, query.msgid, msgid.words(),
                               store_->RanksBySimilarity() ? max + kSpareCandidates : kCandidates,
                               query.msgid_plural.empty() ? min_score : 0);
    // Rank each source once, however many translations it has.
    std::vector<int> scores(similar.size(), -1);
    for (std::size_t i = 0; i < similar.size(); ++i) {
      const MemoryUnit& unit = similar[i];
      if (unit.source.msgid == query.msgid && unit.source.msgid_plural == query.msgid_plural)
        continue;  // found exactly above
      // Reuses the score when units of one source follow each other; were they scattered, the
      // result would be the same, only slower.
      if (i > 0 && similar[i - 1].source == unit.source) {
        scores[i] = scores[i - 1];
      } else {
        int score = SimilarityAtLeast(msgid, ScoredText(unit.source.msgid), min_score);
        if (!query.msgid_plural.empty() && score >= 0)
          score = (score + Similarity(plural, ScoredText(unit.source.msgid_plural))) / 2;
        scores[i] = score;
      }
      // 100 stays reserved for an exact match in the same context.
      if (scores[i] >= 0) add(unit, std::min(scores[i], 99));
    }
  }

  const std::string& own = languages.front();
  // Stable, so full ties keep the order they were found in, exact matches first.
  std::stable_sort(found.begin(), found.end(), [&](const Suggestion& a, const Suggestion& b) {
    if (a.score != b.score) return a.score > b.score;
    const bool a_yours = a.origin.kind == MemoryOrigin::Kind::kYours;
    const bool b_yours = b.origin.kind == MemoryOrigin::Kind::kYours;
    if (a_yours != b_yours) return a_yours;
    // Dates are compared as text, which puts the newer first only because they are written year
    // first: "2026-12-20" sorts above "2026-03-01".
    if (a_yours && a.origin.date != b.origin.date) return a.origin.date > b.origin.date;
    return (a.language == own) > (b.language == own);
  });
  std::vector<Suggestion> best;
  std::vector<std::string> seen;
  // Relies on the sort: the first of several identical translations is the one with the best score
  // and origin. The forms are joined before `s` is moved from.
  for (Suggestion& s : found) {
    std::string joined = JoinForms(s.forms);
    if (std::find(seen.begin(), seen.end(), joined) != seen.end()) continue;
    seen.push_back(std::move(joined));
    best.push_back(std::move(s));
    if (static_cast<int>(best.size()) == max) break;
  }
  return best;
}

SeedReport TranslationMemory::Seed(const std::string& locale_root, const std::string& language,
                                   const std::function<void(int, int)>& progress,
                                   const std::atomic<bool>* cancel) {
  namespace fs = std::filesystem;
  struct Found {
    std::string language;
    std::string path;
  };
  std::vector<Found> catalogs;
  for (const std::string& folder : LanguageFallbacks(language)) {
    std::error_code error;
    const fs::path messages = fs::path(locale_root) / folder / "LC_MESSAGES";
    // A missing folder sets `error` and ends the loop without throwing, so a fallback language
    // that is not installed is simply passed over. increment(error) is used because ++ could
    // throw.
    for (fs::directory_iterator it(messages, error), end; !error && it != end;
         it.increment(error)) {
      if (it->path().extension() == ".mo") catalogs.push_back({folder, it->path().string()});
    }
  }
  // Directory order is unspecified; sorting makes catalogs come in the same order on each run.
  std::sort(catalogs.begin(), catalogs.end(),
            [](const Found& a, const Found& b) { return a.path < b.path; });

  SeedReport report;
  report.files = static_cast<int>(catalogs.size());
  for (std::size_t done = 0; done < catalogs.size(); ++done) {
    // Looked at between catalogs only, so one that was begun is stored whole. report.files still
    // gives the number found.
    if (cancel && cancel->load()) break;
    const Found& found = catalogs[done];
    struct stat info {};
    if (::stat(found.path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      // Taken before the file is read: if the catalog is replaced meanwhile, the stored stamp is
      // the old one and the next Seed reads it again. The time is in nanoseconds, so 2 s and 5 ns
      // give 2000000005.
      SeededFile stamp{
          static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
          false};
      const std::optional<SeededFile> before = store_->Seeded(found.path);
      if (!before || before->size != stamp.size || before->mtime != stamp.mtime) {
        std::vector<MemoryUnit> units;
        try {
          // Caught just below, so an oversized catalog is treated as a damaged one.
          if (stamp.size > kMaxMoBytes) throw MemoryFormatError(found.path, "too large");
          std::ifstream in(found.path, std::ios::binary);
          std::ostringstream bytes;
          bytes << in.rdbuf();
          // A file that cannot be opened sets failbit without eofbit and is caught here.
          if (!in && !in.eof()) throw MemoryFormatError(found.path, "cannot be read");
          const MoCatalog mo = ReadMo(bytes.str(), found.path);
          std::string domain = fs::path(found.path).stem().string();
          units.reserve(mo.messages.size());
          for (const MoCatalog::Message& message : mo.messages) {
            MemoryUnit unit{found.language,
                            message.source,
                            message.forms,
                            {MemoryOrigin::Kind::kSystem, domain, found.path, std::string()}};
            units.push_back(std::move(unit));
          }
        } catch (const MemoryFormatError&) {
          units.clear();
          stamp.damaged = true;
          ++report.damaged;
        }
        // Also called for a damaged catalog, with no units, so that its stamp is kept and it is
        // not read and counted again until it changes. It stands outside the try, so what the
        // store throws reaches the caller.
        store_->ReplaceSeeded(found.path, stamp, units);
        ++report.read;
        report.pairs += static_cast<std::int64_t>(units.size());
      }
    }
    if (progress) progress(static_cast<int>(done + 1), report.files);
  }
  return report;
}

int TranslationMemory::AddYours(const std::string& po_path, const std::string& language,
                                const std::string& date) {
  if (language.empty()) return 0;
  QProcess msgfmt;
  // Output goes to standard output, so no file is written. The "--" keeps a path that begins with
  // '-' from being read as an option. Without --use-fuzzy, msgfmt leaves out fuzzy entries.
  msgfmt.start("msgfmt", {"--output-file=-", "--", QString::fromStdString(po_path)});
  if (!msgfmt.waitForStarted(10000))
    throw MemoryFormatError(po_path, "gettext's msgfmt cannot be started");
  msgfmt.closeWriteChannel();
  QByteArray compiled;
  while (msgfmt.state() != QProcess::NotRunning) {
    msgfmt.waitForReadyRead(60000);
    compiled += msgfmt.readAllStandardOutput();
  }
  // Takes what is still buffered, which is all of the output if the process had ended before the
  // loop's first test.
  compiled += msgfmt.readAllStandardOutput();
  // The exit code means nothing after a crash, so the status is tested first.
  if (msgfmt.exitStatus() != QProcess::NormalExit || msgfmt.exitCode() != 0) {
    const QString why = QString::fromLocal8Bit(msgfmt.readAllStandardError()).section('\n', 0, 0);
    throw MemoryFormatError(po_path, "msgfmt cannot compile it: " + why.toStdString());
  }
  const MoCatalog mo = ReadMo(std::string_view(compiled.constData(), compiled.size()), po_path);
  std::vector<MemoryUnit> units;
  for (const MoCatalog::Message& message : mo.messages) {
    // Leaves out plural entries translated in part, such as forms "a" and "", which FitsQuery
    // would refuse anyway.
    if (std::any_of(message.forms.begin(), message.forms.end(),
                    [](const std::string& form) { return form.empty(); }))
      continue;
    units.push_back({language,
                     message.source,
                     message.forms,
                     {MemoryOrigin::Kind::kYours, BaseName(po_path), po_path, date}});
  }
  store_->Upsert(units);
  return static_cast<int>(units.size());
}

// Qt::ISODate gives year, month and day with leading zeros, the form Lookup needs to compare dates
// as text.
std::string TodayForMemory() { return QDate::currentDate().toString(Qt::ISODate).toStdString(); }
