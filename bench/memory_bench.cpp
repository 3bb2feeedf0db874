// The translation memory against its budgets, each beside a baseline of the
// same run: seeding 100,000 pairs from the machine's compiled catalogs beside
// reading those catalogs alone; a local lookup over them (p50, p95) beside the
// exact lookup alone, and over more than 100,000 sources; the best score of a
// lookup against a brute-force scan of every source, for sources held out; a lookup on a local
// PostgreSQL server; pre-translating 15,000 entries beside storing the same translations without
// the memory. Then the quality on the real catalogs: each one translated from the memory of all the
// others plus the machine.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "3_catalog/catalog_language.h"
#include "4_memory/entry_query.h"
#include "4_memory/mo_reader.h"
#include "4_memory/po_escape.h"
#include "4_memory/postgres_store.h"
#include "4_memory/pre_translate.h"
#include "4_memory/similarity.h"
#include "4_memory/sqlite_store.h"
#include "4_memory/translation_memory.h"
#include "4_session/editing_session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kCatalogs = TRANSLATE_CATALOGS_DIR;
// A target, not a cap: LocaleRoot tests it before it adds a catalog, so the last catalog linked
// may carry the total past it.
constexpr std::int64_t kPairs = 100000;

// Reads the whole file in binary, since .mo data holds NUL bytes. A file that can't be opened
// gives an empty string, not an exception.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes its own copy, so that sorting leaves the caller's samples in order. An empty list gives 0.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Picks a sample by rank without interpolating: with 2,000 samples and p = 0.95 it takes index
  // 1900 of the sorted list. The min keeps p = 1 on the last element instead of one past it.
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// A folder of the bench's own, removed at exit.
const fs::path& Work() {
  // Created on the first call and shared from then on; the other helpers put their databases,
  // links and server under it.
  static const fs::path dir = [] {
    // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/memory-bench-XXXXXX";
    return fs::path(::mkdtemp(name));
  }();
  return dir;
}

// A locale root whose "fr" and "fr_BE" folders link the machine's French
// catalogs and then German ones, up to 100,000 pairs: seeding "fr_BE" reads
// both folders.
const fs::path& LocaleRoot() {
  static const fs::path root = [] {
    const fs::path root = Work() / "locale";
    // Counted across both passes: German catalogs only fill what the French ones leave open. If
    // French alone reaches kPairs, the second pass stops at its first file and the "fr_BE" folder
    // stays empty.
    std::int64_t pairs = 0;
    for (const auto& [from, to] : {std::pair{"fr", "fr"}, std::pair{"de", "fr_BE"}}) {
      fs::create_directories(root / to / "LC_MESSAGES");
      std::vector<fs::path> files;
      for (const auto& e :
           fs::directory_iterator(fs::path("/usr/share/locale") / from / "LC_MESSAGES"))
        if (e.path().extension() == ".mo") files.push_back(e.path());
      // Directory order is unspecified; sorting makes the same files fall inside the limit on each
      // run over the same machine.
      std::sort(files.begin(), files.end());
      for (const fs::path& file : files) {
        // Checked before the file is added: at 99,000 pairs a catalog of 3,000 is still linked,
        // which gives 102,000.
        if (pairs >= kPairs) break;
        // A catalog that ReadMo rejects is neither counted nor linked, so seeding and the
        // read-only baseline work on files known to decode.
        try {
          pairs += static_cast<std::int64_t>(ReadMo(Bytes(file), file).messages.size());
        } catch (const std::exception&) {
          continue;
        }
        fs::create_symlink(file, root / to / "LC_MESSAGES" / file.filename());
      }
    }
    return root;
  }();
  return root;
}

std::vector<std::string> MoFiles() {
  std::vector<std::string> files;
  for (const char* folder : {"fr", "fr_BE"})
    for (const auto& e : fs::directory_iterator(LocaleRoot() / folder / "LC_MESSAGES"))
      files.push_back(e.path().string());
  return files;
}

std::string SeededDatabase() {
  // Seeded once, by whichever benchmark asks first. The memory that fills it is destroyed when the
  // lambda returns, so callers open a store of their own on a finished file.
  static const std::string path = [] {
    const std::string path = (Work() / "seeded.sqlite").string();
    TranslationMemory memory(std::make_unique<SqliteStore>(path, false));
    memory.Seed(LocaleRoot().string(), "fr_BE");
    return path;
  }();
  return path;
}

void BM_SeedFromTheMachine(benchmark::State& state) {
  for (auto _ : state) {
    const std::string path = (Work() / "seed-once.sqlite").string();
    // Each iteration must start from no database; otherwise the second would seed into a file that
    // already holds the pairs. Removing a file that does not exist is no error here.
    fs::remove(path);
    TranslationMemory memory(std::make_unique<SqliteStore>(path, false));
    const SeedReport report = memory.Seed(LocaleRoot().string(), "fr_BE");
    state.counters["pairs"] = static_cast<double>(report.pairs);
    state.counters["files"] = report.files;
  }
}
BENCHMARK(BM_SeedFromTheMachine)->Iterations(3)->Unit(benchmark::kMillisecond);

// Baseline: the same catalogs read and decoded, nothing stored.
void BM_ReadTheSameCatalogsOnly(benchmark::State& state) {
  // Listed before the loop, so that walking the folders and building the locale root stay out of
  // the baseline's time.
  const std::vector<std::string> files = MoFiles();
  for (auto _ : state) {
    std::int64_t pairs = 0;
    for (const std::string& file : files) {
      try {
        pairs += static_cast<std::int64_t>(ReadMo(Bytes(file), file).messages.size());
      } catch (const std::exception&) {
      }
    }
    state.counters["pairs"] = static_cast<double>(pairs);
  }
}
BENCHMARK(BM_ReadTheSameCatalogsOnly)->Iterations(3)->Unit(benchmark::kMillisecond);

// Sources of the real French catalogs, which the machine's catalogs do not
// hold as such: what a translator asks the memory for.
std::vector<MemorySource> Queries(std::size_t count) {
  // Loaded and shuffled once, so that a shorter request is a prefix of a longer one: Queries(500)
  // returns the first 500 of what Queries(2000) returns.
  static const std::vector<MemorySource> all = [] {
    std::vector<MemorySource> all;
    for (const char* name : {"gcc-fr.po", "inkscape-fr.po"}) {
      EditingSession session;
      session.Open(kCatalogs + "/" + name);
      for (int slot = 0; slot < session.EntryCount(); ++slot) {
        const EntryQuery q = QueryForEntry(session, slot);
        // Keeps singular entries only, which is why the lookups below can ask for one form. An
        // empty msgid marks the catalog's header, not a text to translate.
        if (q.source.msgid_plural.empty() && !q.source.msgid.empty()) all.push_back(q.source);
      }
    }
    // A fixed seed repeats the same order on each run, so figures of different runs are for the
    // same queries.
    std::mt19937 random(20261226);
    std::shuffle(all.begin(), all.end(), random);
    return all;
  }();
  // Returns fewer than `count` when the two catalogs hold fewer usable entries.
  return std::vector<MemorySource>(
      all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())));
}

// Shared body of the local and PostgreSQL lookup benchmarks. It owns the store through the memory,
// and times each query by itself: the benchmark's own time covers the whole batch, while the
// percentiles are per lookup. With `exact_only` it goes straight to the store and skips the
// memory's ranking.
void Lookups(benchmark::State& state, std::unique_ptr<MemoryStore> owned, bool exact_only) {
  TranslationMemory memory(std::move(owned));
  // Borrowed from the memory, which owns the store after the move; valid only as long as `memory`
  // is.
  MemoryStore& store = memory.store();
  const std::vector<MemorySource> queries = Queries(2000);
  std::vector<double> times;
  for (auto _ : state) {
    for (const MemorySource& q : queries) {
      const auto start = Clock::now();
      if (exact_only)
        benchmark::DoNotOptimize(store.Exact({"fr"}, q.msgid, q.msgid_plural));
      else
        benchmark::DoNotOptimize(memory.Lookup("fr", q, 1, 5, 40));
      times.push_back(Ms(Clock::now() - start));
    }
  }
  state.counters["p50_ms"] = Percentile(times, 0.5);
  state.counters["p95_ms"] = Percentile(times, 0.95);
  state.counters["queries"] = static_cast<double>(queries.size());
  state.counters["sources"] = static_cast<double>(store.SourceCount());
}

void BM_LookupLocal(benchmark::State& state) {
  // The database is an argument, so any seeding still to be done ends before Lookups enters its
  // timed loop.
  Lookups(state, std::make_unique<SqliteStore>(SeededDatabase(), false), false);
}
BENCHMARK(BM_LookupLocal)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ExactLookupOnlyLocal(benchmark::State& state) {
  Lookups(state, std::make_unique<SqliteStore>(SeededDatabase(), false), true);
}
BENCHMARK(BM_ExactLookupOnlyLocal)->Iterations(1)->Unit(benchmark::kMillisecond);

// The machine's French catalogs; for each domain, the largest catalog of
// another language (other versions hold other sources); and the two largest
// catalogs of each folder of the extra catalogs gathered beside the
// repository, compiled by msgfmt. Filed as "fr_BE", so
// that a lookup in fr_BE ranks all of them with the French ones.
const fs::path& LargeLocaleRoot() {
  static const fs::path root = [] {
    const fs::path root = Work() / "large-locale";
    const fs::path fr = root / "fr" / "LC_MESSAGES";
    const fs::path more = root / "fr_BE" / "LC_MESSAGES";
    fs::create_directories(fr);
    fs::create_directories(more);
    // Keyed by file name, such as "gcc.mo", so each domain gives one link below and two languages
    // can't compete for the same name in the folder.
    std::map<std::string, std::pair<std::uintmax_t, fs::path>> largest;  // by domain
    // With an error code, a folder that is missing or has no LC_MESSAGES yields an empty iteration
    // instead of an exception.
    std::error_code error;
    for (const auto& language : fs::directory_iterator("/usr/share/locale", error)) {
      const fs::path messages = language.path() / "LC_MESSAGES";
      for (const auto& e : fs::directory_iterator(messages, error)) {
        if (e.path().extension() != ".mo") continue;
        // French catalogs are all linked, whatever their size, and take no part in the contest for
        // the largest.
        if (language.path().filename() == "fr") {
          fs::create_symlink(e.path(), fr / e.path().filename());
          continue;
        }
        // References into the map: a domain met for the first time starts at size 0 with an empty
        // path, and the assignment below updates the entry in place. On equal sizes the one found
        // first stays.
        auto& [size, path] = largest[e.path().filename().string()];
        if (e.file_size(error) > size) size = e.file_size(error), path = e.path();
      }
    }
    for (const auto& [domain, found] : largest) fs::create_symlink(found.second, more / domain);
    std::map<std::string, std::vector<std::pair<std::uintmax_t, fs::path>>> folders;
    for (const auto& e : fs::directory_iterator(TRANSLATE_EXTRA_CATALOGS_DIR, error)) {
      const std::string name = e.path().filename().string();
      if (e.path().extension() != ".po" || name.find("__") == std::string::npos) continue;
      // Groups by what precedes the last "__": "a__b__c.po" belongs to the group "a__b". Names
      // without "__" were skipped above.
      folders[name.substr(0, name.rfind("__"))].emplace_back(e.file_size(error), e.path());
    }
    for (auto& [folder, files] : folders) {
      // Sorting through reverse iterators puts the largest size first; equal sizes are ordered by
      // path, so the choice does not depend on directory order.
      std::sort(files.rbegin(), files.rend());
      for (std::size_t i = 0; i < files.size() && i < 2; ++i) {
        const fs::path out = more / (folder + "-" + std::to_string(i) + ".mo");
        QProcess msgfmt;
        // The "--" ends msgfmt's options, so the catalog's path can't be read as one.
        msgfmt.start("msgfmt", {"--output-file=" + QString::fromStdString(out.string()), "--",
                                QString::fromStdString(files[i].second.string())});
        // Compiles one catalog at a time and gives each up to a minute, so that the files are
        // written before the root is returned for seeding.
        msgfmt.waitForFinished(60000);
      }
    }
    return root;
  }();
  return root;
}

// The memory a lookup of 100,000 sources is measured on, seeded from
// LargeLocaleRoot, and 500 of its sources drawn at random, held out: their
// translations are removed, so that the memory does not hold them and each
// is asked as a new source.
struct HeldOut {
  std::string database;
  std::vector<MemorySource> queries;
};
// Seeds the memory, draws the queries, then deletes their translations directly in the SQLite
// file. Callers open their stores only after this returns, so what they read no longer includes
// the held-out translations.
const HeldOut& LargeMemory() {
  static const HeldOut held = [] {
    HeldOut held;
    held.database = (Work() / "large.sqlite").string();
    TranslationMemory memory(std::make_unique<SqliteStore>(held.database, false));
    memory.Seed(LargeLocaleRoot().string(), "fr_BE");
    std::vector<std::string> msgids;
    memory.store().ForEach([&](const MemoryUnit& u) {
      if (u.source.msgid_plural.empty() && !u.source.msgid.empty())
        msgids.push_back(u.source.msgid);
    });
    // A msgid comes once per unit, so one with several translations or contexts would otherwise be
    // drawn more than once. Sorting also gives the seeded shuffle a fixed order to start from.
    std::sort(msgids.begin(), msgids.end());
    msgids.erase(std::unique(msgids.begin(), msgids.end()), msgids.end());
    std::mt19937 random(20261226);
    std::shuffle(msgids.begin(), msgids.end(), random);
    // A memory with fewer than 500 distinct singular sources gives all of them.
    msgids.resize(std::min<std::size_t>(500, msgids.size()));
    sqlite3* db = nullptr;
    sqlite3_open(held.database.c_str(), &db);
    sqlite3_stmt* remove = nullptr;
    // Matches on msgid alone, so translations under every context, and those of plural entries
    // with the same msgid, go too. The statement removes translations only and leaves the rows of
    // `sources` in place.
    sqlite3_prepare_v2(db,
                       "DELETE FROM translations WHERE source_id IN "
                       "(SELECT id FROM sources WHERE msgid = ?1)",
                       -1, &remove, nullptr);
    for (const std::string& msgid : msgids) {
      // SQLITE_STATIC means SQLite keeps the pointer and makes no copy. That holds because `msgid`
      // refers to an element of the vector, which stays unchanged until the next round binds
      // another.
      sqlite3_bind_text(remove, 1, msgid.data(), static_cast<int>(msgid.size()), SQLITE_STATIC);
      sqlite3_step(remove);
      // A statement that has been stepped must be reset before a new value can be bound to it.
      sqlite3_reset(remove);
      held.queries.push_back({"", msgid, ""});
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(remove);
    sqlite3_close(db);
    return held;
  }();
  return held;
}

// Lookups as the window asks them (five suggestions of at least 40 %) over
// the large memory: the held-out sources (range 0) and the sources of the
// real French catalogs (range 1); beside the exact lookup alone (range 2).
void BM_LookupLocalLarge(benchmark::State& state) {
  TranslationMemory memory(std::make_unique<SqliteStore>(LargeMemory().database, false));
  // Ranges 0 and 2 ask the same held-out sources, so their difference is the cost of the full
  // lookup over the exact one.
  const std::vector<MemorySource> queries =
      state.range(0) == 1 ? Queries(2000) : LargeMemory().queries;
  // The first lookup reads the sources into the store's index.
  const auto first = Clock::now();
  benchmark::DoNotOptimize(memory.Lookup("fr_BE", {"", "Open file", ""}, 1, 5, 40));
  state.counters["first_ms"] = Ms(Clock::now() - first);
  // CPU time of the calling thread only: waiting, and work done on other threads, are not in it.
  // For example 1 s and 500,000,000 ns give 1,500 ms.
  auto cpu_ms = [] {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  };
  std::vector<double> times, cpu_times;
  for (auto _ : state) {
    for (const MemorySource& q : queries) {
      const auto start = Clock::now();
      // The CPU clock is started after the wall clock and read before it, so the CPU interval lies
      // inside the wall interval.
      const double cpu_start = cpu_ms();
      // The store takes the list of languages as given, so the fallback from "fr_BE" to "fr" is
      // spelled out here; Lookup is given the one language.
      if (state.range(0) == 2)
        benchmark::DoNotOptimize(memory.store().Exact({"fr_BE", "fr"}, q.msgid, q.msgid_plural));
      else
        benchmark::DoNotOptimize(memory.Lookup("fr_BE", q, 1, 5, 40));
      cpu_times.push_back(cpu_ms() - cpu_start);
      times.push_back(Ms(Clock::now() - start));
    }
  }
  state.counters["p50_ms"] = Percentile(times, 0.5);
  state.counters["p95_ms"] = Percentile(times, 0.95);
  state.counters["p50_cpu_ms"] = Percentile(cpu_times, 0.5);
  state.counters["p95_cpu_ms"] = Percentile(cpu_times, 0.95);
  state.counters["queries"] = static_cast<double>(queries.size());
  state.counters["sources"] = static_cast<double>(memory.store().SourceCount());
}
BENCHMARK(BM_LookupLocalLarge)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The best score of a lookup against a scan of every source the lookup may
// suggest, for the held-out sources of the large memory.
void BM_BestScoreAgainstBruteForce(benchmark::State& state) {
  // Scans all sources in the timed loop, then asks the memory for its single best match per query
  // outside it, and reports how often the two scores are equal: over all queries, and over those
  // whose true best is at least 40 or 75.
  const HeldOut& held = LargeMemory();
  std::vector<ScoredText> sources;
  {
    SqliteStore store(held.database, false);
    std::vector<std::string> msgids;
    store.ForEach([&](const MemoryUnit& u) {
      // The scan must see only what a singular lookup could suggest: units without a plural and
      // with one non-empty translation. Counting others would report misses the lookup can't
      // avoid.
      if (u.source.msgid_plural.empty() && u.forms.size() == 1 && !u.forms[0].empty())
        msgids.push_back(u.source.msgid);
    });
    std::sort(msgids.begin(), msgids.end());
    msgids.erase(std::unique(msgids.begin(), msgids.end()), msgids.end());
    for (const std::string& m : msgids) sources.emplace_back(m);
  }
  const std::vector<MemorySource>& queries = held.queries;
  // One slot for each query, sized before the threads start, so that they write without moving the
  // vectors.
  std::vector<int> brute(queries.size(), 0);
  std::vector<std::string> brute_text(queries.size());
  for (auto _ : state) {
    // The work queue: each thread takes the next index with an atomic increment, so no two get the
    // same query and the slots of `brute` and `brute_text` need no lock.
    std::atomic<std::size_t> next = 0;
    auto scan = [&] {
      for (std::size_t i = next++; i < queries.size(); i = next++) {
        const ScoredText q(queries[i].msgid);
        int best = 0;
        for (const ScoredText& s : sources) {
          // The floor rises with the best so far: at 62, only 63 or more still matters. A tie does
          // not replace the text found first.
          const int score = SimilarityAtLeast(q, s, best + 1);
          if (score > best) best = score, brute_text[i] = s.text();
        }
        brute[i] = best;
      }
    };
    std::vector<std::thread> pool;
    // hardware_concurrency may return 0 when it can't tell; the clamp then still starts one
    // thread, and a large machine gets four at most.
    for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++t)
      pool.emplace_back(scan);
    // The threads use `next`, `sources` and the result vectors by reference, so they must end
    // before these are read or go out of scope.
    for (std::thread& t : pool) t.join();
  }
  TranslationMemory memory(std::make_unique<SqliteStore>(held.database, false));
  int agree = 0, agree_40 = 0, over_40 = 0, agree_75 = 0, over_75 = 0;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    // One suggestion with a minimum of 0, so that the best match comes back however weak it is,
    // and can be compared with the scan.
    const auto found = memory.Lookup("fr_BE", queries[i], 1, 1, 0);
    const int best = found.empty() ? 0 : found[0].score;
    // The lookup is held to 99 at most: a scan result of 100 agrees with a suggestion of 99.
    const int want = std::min(brute[i], 99);
    agree += best == want;
    // Setting TRANSLATE_BENCH_VERBOSE prints each disagreement to stderr, with both scores and
    // both texts.
    if (best != want && std::getenv("TRANSLATE_BENCH_VERBOSE"))
      std::fprintf(stderr, "disagree: %d vs %d: [%s] best [%s] found [%s]\n", best, want,
                   queries[i].msgid.c_str(), brute_text[i].c_str(),
                   found.empty() ? "" : found[0].source.msgid.c_str());
    // The classes go by the scan's score, not the lookup's: with 80 from the scan and 78 from the
    // lookup, the query counts in both classes and as agreeing in neither.
    if (want >= 75) {
      ++over_75;
      agree_75 += best == want;
    }
    if (want >= 40) {
      ++over_40;
      agree_40 += best == want;
    }
  }
  state.counters["sources"] = static_cast<double>(sources.size());
  state.counters["agree_pct"] = 100.0 * agree / static_cast<double>(queries.size());
  // Guards the division: no query may reach the class at all.
  state.counters["agree_pct_40up"] = over_40 ? 100.0 * agree_40 / over_40 : 0;
  state.counters["queries_40up"] = over_40;
  state.counters["agree_pct_75up"] = over_75 ? 100.0 * agree_75 / over_75 : 0;
  state.counters["queries_75up"] = over_75;
}
BENCHMARK(BM_BestScoreAgainstBruteForce)->Iterations(1)->Unit(benchmark::kMillisecond);

// A throwaway PostgreSQL server in the bench's folder, as the tests start one.
class Server {
 public:
  Server() {
    // The last folder listed wins, so with several versions installed the directory's order
    // decides which one runs.
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql"))
      bin_ = (e.path() / "bin").string();
    dir_ = (Work() / "pg").string();
    fs::create_directories(dir_);
    // mkdtemp makes the folder for its owner alone. Run may start the server as "nobody", who has
    // to pass through this folder and write in the one below it.
    fs::permissions(Work(), fs::perms::all);
    fs::permissions(dir_, fs::perms::all);
    // Start is tried only when initdb succeeded. The server listens on a Unix socket in `dir_` and
    // on no TCP port, so it can't clash with another one on the machine. It also runs without
    // fsync, as its data need not outlive the run; -w waits until it accepts connections.
    ok_ = Run({bin_ + "/initdb", "-D", dir_ + "/data", "-U", "postgres", "--auth=trust", "-E",
               "UTF8", "--locale=C.UTF-8", "--no-sync"}) &&
          Run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-o",
               "-k " + dir_ + " -c listen_addresses= -F", "-l", dir_ + "/log", "-w", "start"});
  }
  ~Server() {
    // Only a server that started is stopped. Immediate mode skips the orderly shutdown, which the
    // data thrown away afterwards does not need.
    if (ok_) Run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"});
  }
  bool ok() const { return ok_; }
  // A host that begins with a slash is, to libpq, the folder of the Unix socket: the one given to
  // the server with -k.
  std::string Url() const { return "host=" + dir_ + " dbname=postgres user=postgres"; }

 private:
  // Runs one command to its end, and gives true only when it finished within two minutes with exit
  // code 0.
  bool Run(const std::vector<std::string>& argv) {
    QStringList args;
    QString program = QString::fromStdString(argv[0]);
    std::size_t first = 1;
    // PostgreSQL's programs refuse to run as root, so root hands them to runuser. The program's
    // path then becomes an argument itself, hence `first` = 0: "runuser -u nobody -- .../initdb -D
    // ..." instead of ".../initdb -D ...".
    if (::geteuid() == 0) {
      program = "runuser";
      args << "-u"
           << "nobody"
           << "--";
      first = 0;
    }
    for (std::size_t i = first; i < argv.size(); ++i) args << QString::fromStdString(argv[i]);
    QProcess p;
    // The folder the bench was started in may be closed to "nobody"; this one has been opened to
    // all.
    p.setWorkingDirectory(QString::fromStdString(dir_));
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
  }
  std::string bin_, dir_;
  bool ok_ = false;
};

// Runs `sql` on the bench's server as its superuser; false when it fails.
bool Psql(const Server& server, const std::string& sql) {
  PGconn* conn = PQconnectdb(server.Url().c_str());
  PGresult* result = PQexec(conn, sql.c_str());
  // Meant for commands without a result set: a SELECT that returns rows has another status and
  // would give false. A failed connection needs no test of its own, since the query on it fails
  // too.
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  PQclear(result);
  PQfinish(conn);
  return ok;
}

// Kept apart from PostgresServer so that main can destroy the server, or find there is none,
// without starting one.
std::unique_ptr<Server>& PostgresSlot() {
  static std::unique_ptr<Server> server;
  return server;
}

Server& PostgresServer() {
  // Started on first use. A server that failed to start stays in the slot with ok() false, so
  // later benchmarks skip themselves without trying again.
  if (!PostgresSlot()) PostgresSlot() = std::make_unique<Server>();
  return *PostgresSlot();
}

// The connection string of a new, empty database of the bench's server.
std::string NewPostgresDatabase() {
  static int made = 0;
  const std::string name = "bench" + std::to_string(++made);
  Psql(PostgresServer(), "CREATE DATABASE " + name);
  const std::string url = PostgresServer().Url();
  // Keeps the part with the host and replaces the rest: "host=/tmp/x/pg dbname=postgres
  // user=postgres" becomes "host=/tmp/x/pg dbname=bench1 user=postgres".
  return url.substr(0, url.find("dbname=")) + "dbname=" + name + " user=postgres";
}

// A database of the bench's server seeded as BM_SeedFromTheMachine seeds the
// local one.
const std::string& SeededPostgres() {
  static const std::string url = [] {
    const std::string url = NewPostgresDatabase();
    TranslationMemory memory(std::make_unique<PostgresStore>(url));
    memory.Seed(LocaleRoot().string(), "fr_BE");
    return url;
  }();
  return url;
}

// Seeding the same 100,000 pairs into a team's server, catalog by catalog.
void BM_SeedPostgres(benchmark::State& state) {
  if (!PostgresServer().ok()) return state.SkipWithError("no PostgreSQL server could be started");
  for (auto _ : state) {
    TranslationMemory memory(std::make_unique<PostgresStore>(NewPostgresDatabase()));
    const SeedReport report = memory.Seed(LocaleRoot().string(), "fr_BE");
    state.counters["pairs"] = static_cast<double>(report.pairs);
    state.counters["files"] = report.files;
  }
}
// Much of the work is done in the server's process, which this process's CPU time does not show;
// wall time is therefore the time that counts.
BENCHMARK(BM_SeedPostgres)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The first `count` units of the seeded local memory.
std::vector<MemoryUnit> SomeUnits(std::size_t count) {
  std::vector<MemoryUnit> units;
  // The temporary store lives until the end of this statement, so the whole walk is covered.
  // ForEach is not stopped early: units past `count` are visited and ignored.
  SqliteStore(SeededDatabase(), false).ForEach([&](const MemoryUnit& u) {
    if (units.size() < count) units.push_back(u);
  });
  return units;
}

// Shared by the row-by-row baseline and the bulk write, whose times compare only while both write
// the same units.
constexpr std::size_t kLoadPairs = 10000;

// Baseline: the same units written row by row, one statement each in one
// transaction, as the team's store wrote them before.
void BM_RowByRowPostgres(benchmark::State& state) {
  if (!PostgresServer().ok()) return state.SkipWithError("no PostgreSQL server could be started");
  const std::vector<MemoryUnit> units = SomeUnits(kLoadPairs);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string url = NewPostgresDatabase();
    PostgresStore(url).Upsert({});  // the tables
    PGconn* conn = PQconnectdb(url.c_str());
    state.ResumeTiming();
    PQclear(PQexec(conn, "BEGIN"));
    for (const MemoryUnit& unit : units) {
      const std::string kind = std::to_string(static_cast<int>(unit.origin.kind));
      // The separators keep the parts distinct: without them, context "a" with msgid "bc" and
      // context "ab" with msgid "c" would give the same key.
      const std::string key = std::to_string(std::hash<std::string>()(
          unit.source.context + '\x04' + unit.source.msgid + '\0' + unit.source.msgid_plural));
      // Needs a name of its own, as do `kind` and `key`: `values` holds bare pointers, which must
      // stay valid through PQexecParams.
      const std::string forms = JoinForms(unit.forms);
      const char* values[] = {key.c_str(),
                              unit.source.context.c_str(),
                              unit.source.msgid.c_str(),
                              unit.source.msgid_plural.c_str(),
                              unit.language.c_str(),
                              kind.c_str(),
                              unit.origin.file.c_str(),
                              unit.origin.domain.c_str(),
                              unit.origin.date.c_str(),
                              forms.data()};
      const int lengths[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int>(forms.size())};
      // Only the last parameter is binary. libpq reads text parameters up to their NUL and ignores
      // their lengths, so the joined forms are sent with an explicit size to arrive whole.
      const int formats[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
      // The update of `key` to itself changes nothing, but makes RETURNING give the id of a source
      // that already exists. With DO NOTHING no row would come back, and the second INSERT would
      // have no source to refer to.
      PGresult* result = PQexecParams(
          conn,
          "WITH s AS (INSERT INTO tm_sources(key, context, msgid, msgid_plural) "
          "VALUES(convert_to($1, 'UTF8'), $2, $3, $4) ON CONFLICT (key) DO UPDATE SET key = "
          "EXCLUDED.key RETURNING id) "
          "INSERT INTO tm_translations(source_id, language, kind, file, domain, date, forms) "
          "SELECT id, $5, $6::integer, $7, $8, $9, $10 FROM s "
          "ON CONFLICT (source_id, language, kind, file) DO UPDATE SET "
          "domain = EXCLUDED.domain, date = EXCLUDED.date, forms = EXCLUDED.forms",
          10, nullptr, values, lengths, formats, 0);
      if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        // The message belongs to the result, so it is read before PQclear frees it.
        state.SkipWithError(PQresultErrorMessage(result));
        PQclear(result);
        break;
      }
      PQclear(result);
    }
    // After a failed statement PostgreSQL answers this COMMIT with a rollback, so a broken run
    // leaves none of its rows behind.
    PQclear(PQexec(conn, "COMMIT"));
    PQfinish(conn);
    state.counters["pairs"] = static_cast<double>(units.size());
  }
}
BENCHMARK(BM_RowByRowPostgres)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same units in one write of the team's store.
void BM_BulkPostgres(benchmark::State& state) {
  if (!PostgresServer().ok()) return state.SkipWithError("no PostgreSQL server could be started");
  const std::vector<MemoryUnit> units = SomeUnits(kLoadPairs);
  for (auto _ : state) {
    // Creating the database and opening the store are kept out of the time, as in the baseline.
    state.PauseTiming();
    PostgresStore store(NewPostgresDatabase());
    state.ResumeTiming();
    store.Upsert(units);
    state.counters["pairs"] = static_cast<double>(units.size());
  }
}
BENCHMARK(BM_BulkPostgres)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_LookupPostgres(benchmark::State& state) {
  if (!PostgresServer().ok()) return state.SkipWithError("no PostgreSQL server could be started");
  // An exception from the store marks this benchmark as skipped instead of ending the whole run.
  try {
    Lookups(state, std::make_unique<PostgresStore>(SeededPostgres()), false);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_LookupPostgres)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: the exact lookup alone, one round trip to the server.
void BM_ExactLookupOnlyPostgres(benchmark::State& state) {
  if (!PostgresServer().ok()) return state.SkipWithError("no PostgreSQL server could be started");
  try {
    Lookups(state, std::make_unique<PostgresStore>(SeededPostgres()), true);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ExactLookupOnlyPostgres)->Iterations(1)->Unit(benchmark::kMillisecond);

// The team's server and the local memory, holding the same pairs, asked the
// same queries: how often they give the same suggestions (scores, texts and
// origins), and the same best one.
void BM_PostgresAgreesWithLocal(benchmark::State& state) {
  if (!PostgresServer().ok()) return state.SkipWithError("no PostgreSQL server could be started");
  TranslationMemory team(std::make_unique<PostgresStore>(SeededPostgres()));
  TranslationMemory local(std::make_unique<SqliteStore>(SeededDatabase(), false));
  const std::vector<MemorySource> queries = Queries(500);
  auto texts = [](const std::vector<Suggestion>& found) {
    // Each suggestion becomes one string of score, forms and origin. The lists are compared in
    // order, so the same suggestions ranked differently count as a difference.
    std::vector<std::string> texts;
    for (const Suggestion& s : found)
      texts.push_back(std::to_string(s.score) + JoinForms(s.forms) + s.origin.Text());
    return texts;
  };
  int same = 0, same_best = 0;
  for (auto _ : state) {
    for (const MemorySource& q : queries) {
      const auto a = texts(team.Lookup("fr", q, 1, 5, 40));
      const auto b = texts(local.Lookup("fr", q, 1, 5, 40));
      same += a == b;
      // Two empty answers count as the same best one; the tests for emptiness also guard the
      // access to the first element.
      same_best += (a.empty() && b.empty()) || (!a.empty() && !b.empty() && a[0] == b[0]);
    }
  }
  // Divides by the queries of one pass, so the figure holds only while the benchmark is registered
  // with a single iteration.
  state.counters["same_pct"] = 100.0 * same / static_cast<double>(queries.size());
  state.counters["same_best_pct"] = 100.0 * same_best / static_cast<double>(queries.size());
}
BENCHMARK(BM_PostgresAgreesWithLocal)->Iterations(1)->Unit(benchmark::kMillisecond);

// 15,000 untranslated entries whose sources the memory holds.
const std::string& PreTranslateCatalog() {
  static const std::string path = [] {
    std::vector<std::string> ids;
    SqliteStore(SeededDatabase(), false).ForEach([&](const MemoryUnit& u) {
      // Compares with the previous id only, so a source whose translations follow one another is
      // taken once.
      if (u.language == "fr" && u.source.context.empty() && u.source.msgid_plural.empty() &&
          ids.size() < 15000 && (ids.empty() || ids.back() != u.source.msgid))
        ids.push_back(u.source.msgid);
    });
    std::string text = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      std::string quoted = EscapeForBox(ids[i]);
      // EscapeForBox breaks lines with CR LF, where a PO file needs each line in quotes of its
      // own. Each break becomes a closing quote, a newline and an opening quote, so one\n and two
      // on separate lines end up as "one\n" and "two". The search can resume at the same place,
      // since the inserted text holds no CR LF.
      for (std::size_t at = 0; (at = quoted.find("\r\n", at)) != std::string::npos;)
        quoted.replace(at, 2, "\"\n\"");
      text += "#: a.c:" + std::to_string(i) + "\nmsgid \"" + quoted + "\"\nmsgstr \"\"\n\n";
    }
    const std::string path = (Work() / "big-fr.po").string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is handed out.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }();
  return path;
}

// Both benchmarks apply a plan for the same catalog; they differ in whether making it falls in the
// measured time. The difference between them is then what the memory's lookups cost.
void PreTranslate(benchmark::State& state, bool with_memory) {
  const int threshold = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh session each time, because applying the plan fills the entries and would leave
    // nothing to translate. Opening the catalog also seeds the database if need be, while the
    // clock is stopped.
    EditingSession session;
    session.Open(PreTranslateCatalog());
    std::vector<PreTranslation> plan;
    if (!with_memory) {  // the same plan, made beforehand
      plan = PlanPreTranslation(
          session, "fr", threshold,
          [] { return std::make_unique<SqliteStore>(SeededDatabase(), false); },
          static_cast<int>(std::thread::hardware_concurrency()));
    }
    state.ResumeTiming();
    const auto start = Clock::now();
    if (with_memory)
      plan = PlanPreTranslation(
          session, "fr", threshold,
          [] { return std::make_unique<SqliteStore>(SeededDatabase(), false); },
          static_cast<int>(std::thread::hardware_concurrency()));
    // Close to 0 in the baseline, whose plan was made before `start`.
    const double planned = Ms(Clock::now() - start);
    const int filled = ApplyPreTranslation(session, plan);
    state.counters["entries"] = session.EntryCount();
    state.counters["filled"] = filled;
    state.counters["lookups_ms"] = planned;
  }
}
void BM_PreTranslate(benchmark::State& state) { PreTranslate(state, true); }
void BM_StoreTheSameWithoutTheMemory(benchmark::State& state) { PreTranslate(state, false); }
BENCHMARK(BM_PreTranslate)->Arg(100)->Arg(75)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreTheSameWithoutTheMemory)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each real catalog translated from the memory of all the others plus the
// machine's catalogs in its language.
void Quality() {
  std::vector<std::string> catalogs;
  for (const auto& e : fs::directory_iterator(kCatalogs))
    if (e.path().extension() == ".po") catalogs.push_back(e.path().string());
  std::sort(catalogs.begin(), catalogs.end());
  std::printf("\nquality: catalog, language, entries asked, exact, >= 75 %%, first = own\n");
  for (const std::string& held_out : catalogs) {
    EditingSession session;
    session.Open(held_out);
    const std::string language = SessionLanguage(session);
    // A database for each catalog, so that nothing learned for one is there when the next is
    // measured.
    const std::string db = (Work() / ("quality-" + fs::path(held_out).stem().string())).string();
    fs::remove(db);
    TranslationMemory memory(std::make_unique<SqliteStore>(db, false));
    const SeedReport seeded = memory.Seed("/usr/share/locale", language);
    // The machine may hold the same project's own compiled catalog: it is
    // left out, so that the catalog is translated from other projects only.
    const std::string stem = fs::path(held_out).stem().string();
    // Cuts the language off the name: "gcc-fr" gives "gcc". A name without a separator stays
    // whole.
    const std::string project = stem.substr(0, stem.find_last_of("-_"));
    int left_out = 0;
    // Seeding reads the folders of the language's fallbacks too, so the project's own catalog has
    // to be looked for in each of them.
    for (const std::string& folder : LanguageFallbacks(language)) {
      std::error_code error;
      for (const auto& e :
           fs::directory_iterator(fs::path("/usr/share/locale") / folder / "LC_MESSAGES", error)) {
        const std::string domain = e.path().stem().string();
        // A match on the start of the name, so that "gcc" also covers a domain with a suffix, such
        // as "gcc-14".
        if (domain.rfind(project.substr(0, project.find('_')), 0) == 0) {
          // Replacing what was seeded from this path by an empty list takes its pairs out of the
          // memory.
          memory.store().ReplaceSeeded(e.path().string(), SeededFile{}, {});
          ++left_out;
        }
      }
    }
    for (const std::string& other : catalogs) {
      // The catalog under test must never enter its own memory, or its entries would find
      // themselves.
      if (other == held_out) continue;
      EditingSession o;
      o.Open(other);
      try {
        memory.AddYours(other, SessionLanguage(o), "2026-12-26");
      } catch (const std::exception&) {
      }
    }
    // The catalog's own translations, as msgfmt compiles them.
    QProcess msgfmt;
    msgfmt.start("msgfmt", {"--output-file=-", QString::fromStdString(held_out)});
    msgfmt.waitForFinished(60000);
    const QByteArray mo = msgfmt.readAllStandardOutput();
    // The length is passed along because compiled catalogs contain NUL bytes. `mo` has to stay
    // alive while ReadMo reads the view of it.
    const MoCatalog own = ReadMo(std::string_view(mo.constData(), mo.size()), held_out);
    int asked = 0, exact = 0, good = 0, same = 0;
    for (const MoCatalog::Message& m : own.messages) {
      ++asked;
      // Asks for the single best suggestion with no minimum score, and for as many forms as the
      // catalog's own translation has.
      const auto found = memory.Lookup(language, m.source, static_cast<int>(m.forms.size()), 1, 0);
      // An entry without a suggestion still counts as asked, so it lowers all three percentages.
      if (found.empty()) continue;
      exact += found[0].score == 100;
      // Includes the exact ones: a score of 100 adds to both counts. The comparison of the forms
      // below is made whatever the score.
      good += found[0].score >= 75;
      same += found[0].forms == m.forms;
    }
    std::printf(
        "%s, %s, %d, %d (%.1f %%), %d (%.1f %%), %d (%.1f %%); %lld pairs of %d "
        "catalogs, %d of the same project left out\n",
        fs::path(held_out).filename().c_str(), language.c_str(), asked, exact,
        100.0 * exact / asked, good, 100.0 * good / asked, same, 100.0 * same / asked,
        static_cast<long long>(seeded.pairs), seeded.files, left_out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs after the benchmarks on each start, whichever of them a filter selected.
  Quality();
  // Does nothing when no benchmark asked for a server. Left to the end of the program, the stop
  // command would find its data folder already removed by the next line.
  PostgresSlot().reset();  // stopped while its folder is still there
  fs::remove_all(Work());
  return 0;
}
