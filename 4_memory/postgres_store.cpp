#include "4_memory/postgres_store.h"

#include <poll.h>
#include "4_memory/libpq_library.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "4_memory/memory_error.h"
#include "4_memory/sqlite_store.h"

namespace {

// The pointers, lengths and formats libpq takes for a statement's parameters;
// they point into `params`, which must outlive them.
struct ParamArrays {
  template <typename Params>
  explicit ParamArrays(const Params& params) {
    for (const auto& p : params) {
      values.push_back(p.value.data());
      lengths.push_back(static_cast<int>(p.value.size()));
      formats.push_back(p.binary ? 1 : 0);
    }
  }
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
};

using Clock = std::chrono::steady_clock;

// Writes may take longer than a lookup: a save of a whole catalog is one
// transaction of many statements, each held to this.
constexpr int kWriteLimitMs = 5000;
// How many sources one round trip brings into the index of sources at most,
// at first: a lookup reads more only while it is within half its time
// limit, so that the first lookups on a large server each read part of it,
// and a page that took too long is halved for the next time, so that a slow
// link still gets through.
constexpr int kIndexPage = 5000;
constexpr int kLeastIndexPage = 250;

// Similar sources are found in an index of the sources held in memory, the
// local memory's own (SourceIndex), kept up with the server by generations:
// each write takes the next number from tm_generation and marks the sources
// it adds with it. The row stays locked until the write ends, so writes end
// in the order of their numbers, and a reader that has seen generation g has
// seen every source of g and before. Sources are never removed.
constexpr const char* kSchema = R"sql(
SELECT pg_advisory_xact_lock(7020260101);
CREATE TABLE IF NOT EXISTS tm_sources(
  id bigserial PRIMARY KEY,
  key bytea NOT NULL UNIQUE,
  context text NOT NULL,
  msgid text NOT NULL,
  msgid_plural text NOT NULL,
  generation bigint NOT NULL DEFAULT 0);
ALTER TABLE tm_sources ADD COLUMN IF NOT EXISTS generation bigint NOT NULL DEFAULT 0;
ALTER TABLE tm_sources DROP COLUMN IF EXISTS words;
DROP INDEX IF EXISTS tm_sources_trigram_distance;
DROP TABLE IF EXISTS tm_words, tm_word_docs, tm_stats;
CREATE INDEX IF NOT EXISTS tm_sources_msgid ON tm_sources USING hash (msgid);
CREATE INDEX IF NOT EXISTS tm_sources_by_generation ON tm_sources(generation, id);
CREATE TABLE IF NOT EXISTS tm_translations(
  source_id bigint NOT NULL REFERENCES tm_sources(id),
  language text NOT NULL,
  kind integer NOT NULL,
  file text NOT NULL,
  domain text NOT NULL,
  date text NOT NULL,
  forms bytea NOT NULL,
  PRIMARY KEY(source_id, language, kind, file));
CREATE INDEX IF NOT EXISTS tm_translations_by_file ON tm_translations(file, kind);
CREATE TABLE IF NOT EXISTS tm_seeded_files(
  path text PRIMARY KEY,
  size bigint NOT NULL,
  mtime bigint NOT NULL,
  damaged boolean NOT NULL);
CREATE TABLE IF NOT EXISTS tm_generation(
  one boolean PRIMARY KEY DEFAULT true CHECK (one),
  generation bigint NOT NULL);
INSERT INTO tm_generation VALUES (true, 0) ON CONFLICT DO NOTHING;
)sql";

constexpr const char* kUnitColumns =
    "s.context, s.msgid, s.msgid_plural, t.language, t.kind, t.domain, t.file, t.date, t.forms";

std::int64_t BigEndian(const char* bytes, int length) {
  std::uint64_t value = 0;
  for (int i = 0; i < length; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  if (length == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<std::int64_t>(value);
}

std::string SourceKey(const MemorySource& source) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const std::string* part : {&source.context, &source.msgid, &source.msgid_plural}) {
    const std::uint64_t size = part->size();
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
    hash.addData(QByteArrayView(part->data(), static_cast<qsizetype>(part->size())));
  }
  return hash.result().toStdString();
}

// A text array literal of `texts`.
std::string TextArray(const std::vector<std::string>& texts) {
  std::string array = "{";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) array += ',';
    array += '"';
    for (char c : texts[i]) {
      if (c == '"' || c == '\\') array += '\\';
      array += c;
    }
    array += '"';
  }
  return array + "}";
}

}  // namespace

// One answer of the server, read in binary form.
class PostgresStore::Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  ~Result() { pq::PQclear(result_); }
  int Rows() const { return pq::PQntuples(result_); }
  std::string Text(int row, int column) const {
    return std::string(pq::PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(pq::PQgetlength(result_, row, column)));
  }
  bool Null(int row, int column) const { return pq::PQgetisnull(result_, row, column) != 0; }
  std::int64_t Int(int row, int column) const {
    return BigEndian(pq::PQgetvalue(result_, row, column), pq::PQgetlength(result_, row, column));
  }
  MemoryUnit Unit(int row) const {
    MemoryUnit unit;
    unit.source.context = Text(row, 0);
    unit.source.msgid = Text(row, 1);
    unit.source.msgid_plural = Text(row, 2);
    unit.language = Text(row, 3);
    const std::int64_t kind = Int(row, 4);
    unit.origin.kind = static_cast<MemoryOrigin::Kind>(kind < 0 || kind > 2 ? 0 : kind);
    unit.origin.domain = Text(row, 5);
    unit.origin.file = Text(row, 6);
    unit.origin.date = Text(row, 7);
    const std::string forms = Text(row, 8);
    for (const std::string_view form : SplitForms(forms)) unit.forms.emplace_back(form);
    return unit;
  }

 private:
  PGresult* result_;
};

std::string PostgresStore::WithoutPassword(const std::string& text, const std::string& url) {
  std::string cleaned = text;
  PQconninfoOption* options = pq::PQconninfoParse(url.c_str(), nullptr);
  for (PQconninfoOption* o = options; o && o->keyword; ++o) {
    if (std::strcmp(o->keyword, "password") != 0 || !o->val || !*o->val) continue;
    const std::string password = o->val;
    for (std::size_t at = 0; (at = cleaned.find(password, at)) != std::string::npos;)
      cleaned.replace(at, password.size(), "***");
  }
  pq::PQconninfoFree(options);
  return cleaned;
}

PostgresStore::PostgresStore(const std::string& url) : url_(url), index_page_(kIndexPage) {
  pq::Load();
  conn_ = pq::PQconnectStart(url.c_str());
  if (!conn_) throw MemoryUnavailable("the team memory: out of memory");
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTimeLimitMs);
  for (PostgresPollingStatusType status = PGRES_POLLING_WRITING;;) {
    if (pq::PQstatus(conn_) == CONNECTION_BAD) status = PGRES_POLLING_FAILED;
    if (status == PGRES_POLLING_OK) break;
    if (status == PGRES_POLLING_FAILED) Broken(pq::PQerrorMessage(conn_));
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) Broken("no answer within the time limit");
    pollfd wait{pq::PQsocket(conn_),
                static_cast<short>(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    if (::poll(&wait, 1, static_cast<int>(left)) < 0 && errno != EINTR) Broken("cannot wait");
    status = pq::PQconnectPoll(conn_);
  }
  pq::PQsetnonblocking(conn_, 1);
  // The server's notices ("already exists, skipping") are no news here.
  pq::PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  const char* host = pq::PQhost(conn_);
  const char* db = pq::PQdb(conn_);
  name_ = std::string("PostgreSQL ") + (db ? db : "") + " on " + (host ? host : "");
  // A lookup is too short to gain from compiling its plan, which costs
  // hundreds of milliseconds whenever the planner overestimates it.
  Run("SET jit = off", {}, kTimeLimitMs);
  Transaction([&] { Run(kSchema, {}, kWriteLimitMs); });
}

PostgresStore::~PostgresStore() { pq::PQfinish(conn_); }

void PostgresStore::Broken(const std::string& cause) {
  std::string why = cause;
  while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
  pq::PQfinish(conn_);
  conn_ = nullptr;
  throw MemoryUnavailable("the team memory: " + WithoutPassword(why, url_));
}

void PostgresStore::AwaitReady(Deadline deadline, PGresult* held) {
  for (;;) {
    const int flush = pq::PQflush(conn_);
    if (flush < 0) {
      pq::PQclear(held);
      Broken(pq::PQerrorMessage(conn_));
    }
    if (flush == 0 && !pq::PQisBusy(conn_)) return;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      pq::PQclear(held);
      // A server that still answers is asked to stop the query, and the
      // connection stays; one that does not is left.
      // The request is sent from a thread of its own, since PQcancel
      // connects without a time limit: a host that stopped answering would
      // hold it for as long as TCP tries.
      bool cancelled = false;
      if (PGcancel* cancel = pq::PQgetCancel(conn_)) {
        std::thread([cancel] {
          char ignored[256];
          pq::PQcancel(cancel, ignored, sizeof ignored);
          pq::PQfreeCancel(cancel);
        }).detach();
        cancelled = true;
      }
      if (cancelled && Drained()) throw MemoryTimeout("the team memory: a query took too long");
      Broken("no answer within the time limit");
    }
    pollfd wait{pq::PQsocket(conn_), static_cast<short>(POLLIN | (flush == 1 ? POLLOUT : 0)), 0};
    if (::poll(&wait, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
      pq::PQclear(held);
      Broken("cannot wait for the server");
    }
    if ((wait.revents & (POLLIN | POLLERR | POLLHUP)) && !pq::PQconsumeInput(conn_)) {
      pq::PQclear(held);
      Broken(pq::PQerrorMessage(conn_));
    }
  }
}

PostgresStore::Result PostgresStore::Collect(Deadline deadline) {
  // Every result of the query string is read; the first one that failed, or
  // else the last one, is the answer.
  PGresult* last = nullptr;
  std::string failure;
  for (;;) {
    AwaitReady(deadline, last);
    PGresult* result = pq::PQgetResult(conn_);
    if (!result) break;
    const ExecStatusType status = pq::PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && failure.empty())
      failure = status == PGRES_COPY_IN ? "the server awaits data not sent"
                                        : pq::PQresultErrorMessage(result);
    pq::PQclear(last);
    last = result;
    // A copy the server waits for is ended, so that the connection goes on.
    if (status == PGRES_COPY_IN && pq::PQputCopyEnd(conn_, "not expected") < 0) {
      pq::PQclear(last);
      Broken(pq::PQerrorMessage(conn_));
    }
  }
  if (pq::PQstatus(conn_) == CONNECTION_BAD) {
    pq::PQclear(last);
    Broken(pq::PQerrorMessage(conn_));
  }
  if (!failure.empty()) {
    pq::PQclear(last);
    if (failure.find("No space left") != std::string::npos ||
        failure.find("could not extend") != std::string::npos)
      throw MemoryFull("the team memory: " + WithoutPassword(failure, url_));
    throw MemoryError("the team memory: " + WithoutPassword(failure, url_));
  }
  return Result(last);
}

PostgresStore::Result PostgresStore::Run(const std::string& sql, const std::vector<Param>& params,
                                         int time_limit_ms) {
  if (!conn_) throw MemoryUnavailable("the team memory: not connected");
  const ParamArrays arrays(params);
  const bool sent = params.empty() && sql.find(';') != std::string::npos
                        ? pq::PQsendQuery(conn_, sql.c_str())
                        : pq::PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(params.size()),
                                                nullptr, arrays.values.data(),
                                                arrays.lengths.data(), arrays.formats.data(), 1);
  if (!sent) Broken(pq::PQerrorMessage(conn_));
  return Collect(Clock::now() + std::chrono::milliseconds(time_limit_ms));
}

PostgresStore::Result PostgresStore::RunPrepared(const char* name, const std::string& sql,
                                                 const std::vector<Param>& params,
                                                 int time_limit_ms) {
  if (!conn_) throw MemoryUnavailable("the team memory: not connected");
  const Deadline deadline = Clock::now() + std::chrono::milliseconds(time_limit_ms);
  if (!prepared_.count(name)) {
    if (!pq::PQsendPrepare(conn_, name, sql.c_str(), static_cast<int>(params.size()), nullptr))
      Broken(pq::PQerrorMessage(conn_));
    Collect(deadline);
    prepared_.insert(name);
  }
  const ParamArrays arrays(params);
  if (!pq::PQsendQueryPrepared(conn_, name, static_cast<int>(params.size()), arrays.values.data(),
                               arrays.lengths.data(), arrays.formats.data(), 1))
    Broken(pq::PQerrorMessage(conn_));
  return Collect(deadline);
}

void PostgresStore::CopyIn(const std::string& sql, const std::string& data, int time_limit_ms) {
  if (!conn_) throw MemoryUnavailable("the team memory: not connected");
  if (!pq::PQsendQuery(conn_, sql.c_str())) Broken(pq::PQerrorMessage(conn_));
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(time_limit_ms);
  AwaitReady(deadline, nullptr);
  PGresult* started = pq::PQgetResult(conn_);
  if (pq::PQresultStatus(started) != PGRES_COPY_IN) {
    // The statement failed: its error is the answer.
    const std::string failure = started ? pq::PQresultErrorMessage(started) : "no answer";
    pq::PQclear(started);
    Collect(deadline);
    throw MemoryError("the team memory: " + WithoutPassword(failure, url_));
  }
  pq::PQclear(started);
  // Waits until the connection's buffer takes more.
  auto writable = [&] {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) Broken("no answer within the time limit");
    pollfd wait{pq::PQsocket(conn_), POLLIN | POLLOUT, 0};
    if (::poll(&wait, 1, static_cast<int>(left)) < 0 && errno != EINTR)
      Broken("cannot wait for the server");
    if ((wait.revents & (POLLIN | POLLERR | POLLHUP)) && !pq::PQconsumeInput(conn_))
      Broken(pq::PQerrorMessage(conn_));
    if (pq::PQflush(conn_) < 0) Broken(pq::PQerrorMessage(conn_));
  };
  constexpr std::size_t kChunk = 256 * 1024;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t size = std::min(kChunk, data.size() - at);
    const int put = pq::PQputCopyData(conn_, data.data() + at, static_cast<int>(size));
    if (put < 0) Broken(pq::PQerrorMessage(conn_));
    if (put == 0) {
      writable();
      continue;
    }
    at += size;
  }
  for (int ended; (ended = pq::PQputCopyEnd(conn_, nullptr)) != 1;) {
    if (ended < 0) Broken(pq::PQerrorMessage(conn_));
    writable();
  }
  Collect(deadline);
}

bool PostgresStore::Drained() {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kCancelWaitMs);
  for (;;) {
    while (!pq::PQisBusy(conn_)) {
      PGresult* result = pq::PQgetResult(conn_);
      if (!result) return pq::PQstatus(conn_) == CONNECTION_OK;
      pq::PQclear(result);
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd wait{pq::PQsocket(conn_), POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
    if (!pq::PQconsumeInput(conn_)) return false;
  }
}

void PostgresStore::Transaction(const std::function<void()>& body) {
  Run("BEGIN", {}, kWriteLimitMs);
  try {
    body();
    Run("COMMIT", {}, kWriteLimitMs);
  } catch (const MemoryUnavailable&) {
    throw;
  } catch (...) {
    try {
      Run("ROLLBACK", {}, kWriteLimitMs);
    } catch (const MemoryError&) {
    }
    throw;
  }
}

namespace {

// The staging table a write copies its units into, emptied at each commit.
constexpr const char* kStaging =
    "CREATE TEMP TABLE IF NOT EXISTS tm_incoming("
    "n integer NOT NULL, key bytea NOT NULL, context text NOT NULL, msgid text NOT NULL, "
    "msgid_plural text NOT NULL, language text NOT NULL, kind integer NOT NULL, "
    "file text NOT NULL, domain text NOT NULL, date text NOT NULL, forms bytea NOT NULL) "
    "ON COMMIT DELETE ROWS";

// Set-based statements take the staged units in: new sources in the order
// they came (so that ids rise as they would row by row), marked with the
// write's generation ($1), then each translation, the last of the same origin
// winning, as row by row. Each source is found by its key in the index: a
// join would read the whole table for a catalog of a few hundred.
constexpr const char* kTakeSources =
    "WITH new AS ("
    " INSERT INTO tm_sources(key, context, msgid, msgid_plural, generation)"
    " SELECT key, context, msgid, msgid_plural, $1::bigint"
    " FROM (SELECT DISTINCT ON (key) * FROM tm_incoming ORDER BY key, n) first"
    " ORDER BY n"
    " ON CONFLICT (key) DO NOTHING RETURNING id)"
    " SELECT count(*), (SELECT greatest(reltuples, 0)::bigint FROM pg_class"
    " WHERE oid = 'tm_sources'::regclass) FROM new";
constexpr const char* kTakeTranslations = R"sql(
INSERT INTO tm_translations(source_id, language, kind, file, domain, date, forms)
  SELECT (SELECT id FROM tm_sources s WHERE s.key = last.key),
         last.language, last.kind, last.file, last.domain, last.date, last.forms
  FROM (SELECT DISTINCT ON (key, language, kind, file) * FROM tm_incoming
        ORDER BY key, language, kind, file, n DESC) last
  ON CONFLICT (source_id, language, kind, file) DO UPDATE SET
    domain = EXCLUDED.domain, date = EXCLUDED.date, forms = EXCLUDED.forms
)sql";

// PostgreSQL's binary COPY format: a header, then per row its field count
// and each field as a length and bytes, all numbers big-endian.
class CopyRows {
 public:
  CopyRows() { data_.append("PGCOPY\n\377\r\n\0", 11).append(8, '\0'); }
  void Row(int fields) { Number(fields, 2); }
  void Field(const std::string& bytes) {
    Number(static_cast<std::int64_t>(bytes.size()), 4);
    data_ += bytes;
  }
  void Field(std::int32_t value) {
    Number(4, 4);
    Number(value, 4);
  }
  const std::string& Done() {
    Number(-1, 2);
    return data_;
  }

 private:
  void Number(std::int64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
      data_ += static_cast<char>((static_cast<std::uint64_t>(value) >> shift) & 0xff);
  }
  std::string data_;
};

}  // namespace

void PostgresStore::Load(const std::vector<MemoryUnit>& units) {
  if (units.empty()) return;
  // A large write is given time in proportion to its size.
  const int limit =
      kWriteLimitMs + static_cast<int>(std::min<std::size_t>(units.size(), 1000000) / 10);
  CopyRows rows;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const MemoryUnit& unit = units[i];
    rows.Row(11);
    rows.Field(static_cast<std::int32_t>(i));
    rows.Field(SourceKey(unit.source));
    rows.Field(unit.source.context);
    rows.Field(unit.source.msgid);
    rows.Field(unit.source.msgid_plural);
    rows.Field(unit.language);
    rows.Field(static_cast<std::int32_t>(unit.origin.kind));
    rows.Field(unit.origin.file);
    rows.Field(unit.origin.domain);
    rows.Field(unit.origin.date);
    rows.Field(JoinForms(unit.forms));
  }
  const std::int64_t generation =
      Run("UPDATE tm_generation SET generation = generation + 1 RETURNING generation", {},
          kWriteLimitMs)
          .Int(0, 0);
  Run(kStaging, {}, kWriteLimitMs);
  CopyIn("COPY tm_incoming FROM STDIN (FORMAT binary)", rows.Done(), limit);
  Run("ANALYZE tm_incoming", {}, limit);
  Result added = Run(kTakeSources, {{std::to_string(generation)}}, limit);
  Run(kTakeTranslations, {}, limit);
  // The planner is told when the sources grew by half of what it knows of
  // (as when the machine's catalogs first fill a new server): with what it
  // knew of the smaller tables, its plans can take a hundred times as long,
  // until the server's own ANALYZE comes round.
  unanalyzed_ += added.Int(0, 0);
  if (unanalyzed_ >= 500 && unanalyzed_ * 2 >= added.Int(0, 1)) stale_statistics_ = true;
}

void PostgresStore::RefreshStatistics() {
  if (!stale_statistics_) return;
  stale_statistics_ = false;
  unanalyzed_ = 0;
  try {
    Run("ANALYZE tm_sources, tm_translations", {}, kWriteLimitMs);
  } catch (const MemoryTimeout&) {
  } catch (const MemoryUnavailable&) {
    throw;
  } catch (const MemoryError&) {
    // Only an aid to the planner: the write itself went through.
  }
}

std::optional<SeededFile> PostgresStore::Seeded(const std::string& path) {
  Result result = Run("SELECT size, mtime, damaged::integer FROM tm_seeded_files WHERE path = $1",
                      {{path}}, kTimeLimitMs);
  if (result.Rows() == 0) return std::nullopt;
  return SeededFile{result.Int(0, 0), result.Int(0, 1), result.Int(0, 2) != 0};
}

void PostgresStore::ReplaceSeeded(const std::string& path, const SeededFile& stamp,
                                  const std::vector<MemoryUnit>& units) {
  Transaction([&] {
    Run("DELETE FROM tm_translations WHERE file = $1 AND kind = 0", {{path}}, kWriteLimitMs);
    Load(units);
    Run("INSERT INTO tm_seeded_files(path, size, mtime, damaged) VALUES($1, $2, $3, $4) "
        "ON CONFLICT (path) DO UPDATE SET size = EXCLUDED.size, mtime = EXCLUDED.mtime, "
        "damaged = EXCLUDED.damaged",
        {{path},
         {std::to_string(stamp.size)},
         {std::to_string(stamp.mtime)},
         {stamp.damaged ? "true" : "false"}},
        kWriteLimitMs);
  });
  RefreshStatistics();
}

void PostgresStore::Upsert(const std::vector<MemoryUnit>& units) {
  Transaction([&] { Load(units); });
  RefreshStatistics();
}

std::vector<MemoryUnit> PostgresStore::Units(const char* name, const std::string& sql,
                                             const std::vector<Param>& params) {
  Result result = RunPrepared(name, sql, params, kTimeLimitMs);
  std::vector<MemoryUnit> units;
  units.reserve(static_cast<std::size_t>(result.Rows()));
  for (int row = 0; row < result.Rows(); ++row) units.push_back(result.Unit(row));
  return units;
}

std::vector<MemoryUnit> PostgresStore::Exact(const std::vector<std::string>& languages,
                                             const std::string& msgid,
                                             const std::string& msgid_plural) {
  static const std::string sql =
      std::string("SELECT ") + kUnitColumns +
      " FROM tm_sources s JOIN tm_translations t ON t.source_id = s.id"
      " WHERE s.msgid = $1 AND s.msgid_plural = $2 AND t.language = ANY($3::text[])"
      // The local memory's order: by its index of sources, then of translations.
      " ORDER BY s.context COLLATE \"C\", t.language COLLATE \"C\", t.kind, t.file COLLATE \"C\"";
  return Units("exact", sql, {{msgid}, {msgid_plural}, {TextArray(languages)}});
}

void PostgresStore::CatchUp() {
  static const std::string sql =
      "SELECT g.generation, s.generation, s.id, s.msgid FROM tm_generation g"
      " LEFT JOIN LATERAL (SELECT generation, id, msgid FROM tm_sources"
      " WHERE (generation, id) > ($1::bigint, $2::bigint) ORDER BY generation, id"
      " LIMIT $3::integer) s ON true";
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kTimeLimitMs / 2);
  for (;;) {
    std::optional<Result> read;
    try {
      read.emplace(RunPrepared("catch_up", sql,
                               {{std::to_string(read_->generation)},
                                {std::to_string(read_->id)},
                                {std::to_string(index_page_)}},
                               kTimeLimitMs));
    } catch (const MemoryTimeout&) {
      index_page_ = std::max(kLeastIndexPage, index_page_ / 2);
      throw;
    }
    const Result& page = *read;
    if (page.Rows() == 0) return;
    const std::int64_t generation = page.Int(0, 0);
    if (generation < read_->generation) {
      // The server's tables were made anew: so is the index.
      read_ = std::make_shared<SourcesRead>();
      read_shared_ = false;
      continue;
    }
    if (generation != server_generation_) verdicts_.Clear();  // translations came
    server_generation_ = generation;
    if (page.Null(0, 1)) return;
    // Other stores may be looking up in a shared index on their threads.
    if (read_shared_) {
      read_ = std::make_shared<SourcesRead>(*read_);
      read_shared_ = false;
    }
    SourcesRead& known = *read_;
    for (int row = 0; row < page.Rows(); ++row) {
      known.server_ids.push_back(page.Int(row, 2));
      known.index.Add(static_cast<std::int64_t>(known.server_ids.size()), page.Text(row, 3));
    }
    known.generation = page.Int(page.Rows() - 1, 1);
    known.id = page.Int(page.Rows() - 1, 2);
    if (page.Rows() < index_page_ || Clock::now() > until) return;
  }
}

bool PostgresStore::ShareIndexOf(MemoryStore& other) {
  auto* const same = dynamic_cast<PostgresStore*>(&other);
  if (same == nullptr || same == this || same->url_ != url_) return false;
  same->CatchUp();
  read_ = same->read_;
  read_shared_ = same->read_shared_ = true;
  return true;
}

bool PostgresStore::Translated(std::int64_t source, const std::vector<std::string>& languages) {
  return verdicts_.Get(source, languages, [&] {
    return RunPrepared("translated",
                       "SELECT 1 FROM tm_translations WHERE source_id = $1::bigint"
                       " AND language = ANY($2::text[]) LIMIT 1",
                       {{std::to_string(source)}, {TextArray(languages)}}, kTimeLimitMs)
               .Rows() > 0;
  });
}

std::vector<MemoryUnit> PostgresStore::Similar(const std::vector<std::string>& languages,
                                               const std::string& msgid,
                                               const std::vector<std::string>& words, int limit) {
  return SimilarAtLeast(languages, msgid, words, limit, 0);
}

std::vector<MemoryUnit> PostgresStore::SimilarAtLeast(const std::vector<std::string>& languages,
                                                      const std::string& msgid,
                                                      const std::vector<std::string>&, int limit,
                                                      int least) {
  try {
    CatchUp();
    const SourcesRead& known = *read_;
    // The same sources as the local memory finds, in the same order.
    const std::vector<SourceIndex::Hit> hits = known.index.Best(
        msgid, limit, SqliteStore::kCompleteFrom, least,
        [&](std::int64_t local) {
          return Translated(known.server_ids[static_cast<std::size_t>(local - 1)], languages);
        },
        scratch_);
    if (hits.empty()) return {};
    std::vector<std::string> ids;
    for (const SourceIndex::Hit& hit : hits)
      ids.push_back(std::to_string(known.server_ids[static_cast<std::size_t>(hit.id - 1)]));
    static const std::string sql =
        std::string("SELECT ") + kUnitColumns +
        ", s.id FROM tm_sources s JOIN tm_translations t ON t.source_id = s.id"
        " WHERE s.id = ANY($1::bigint[]) AND t.language = ANY($2::text[])"
        " ORDER BY array_position($1::bigint[], s.id), t.language COLLATE \"C\", t.kind,"
        " t.file COLLATE \"C\"";
    return Units("similar", sql, {{TextArray(ids)}, {TextArray(languages)}});
  } catch (const MemoryTimeout&) {
    return {};  // no similar sources this time; exact ones came first
  }
}

void PostgresStore::ForEach(const std::function<void(const MemoryUnit&)>& unit) {
  Result result = Run(std::string("SELECT ") + kUnitColumns +
                          " FROM tm_translations t JOIN tm_sources s ON s.id = t.source_id"
                          " ORDER BY t.language, s.id, t.kind, t.file",
                      {}, kWriteLimitMs);
  for (int row = 0; row < result.Rows(); ++row) unit(result.Unit(row));
}

std::int64_t PostgresStore::SourceCount() {
  return Run("SELECT count(*) FROM tm_sources", {}, kTimeLimitMs).Int(0, 0);
}

std::int64_t PostgresStore::TranslationCount() {
  return Run("SELECT count(*) FROM tm_translations", {}, kTimeLimitMs).Int(0, 0);
}
