#include "4_memory/postgres_store.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QCryptographicHash>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "4_memory/memory_error.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes may take longer than a lookup: a save of a whole catalog is one
// transaction of many statements, each held to this.
constexpr int kWriteLimitMs = 5000;
// How long a cancelled query may take to end before the connection is left.
constexpr int kDrainMs = 200;

constexpr const char* kSchema = R"sql(
SELECT pg_advisory_xact_lock(7020260101);
CREATE EXTENSION IF NOT EXISTS pg_trgm;
CREATE TABLE IF NOT EXISTS tm_sources(
  id bigserial PRIMARY KEY,
  key bytea NOT NULL UNIQUE,
  context text NOT NULL,
  msgid text NOT NULL,
  msgid_plural text NOT NULL);
CREATE INDEX IF NOT EXISTS tm_sources_msgid ON tm_sources USING hash (msgid);
CREATE INDEX IF NOT EXISTS tm_sources_trigram_distance ON tm_sources USING gist (msgid gist_trgm_ops);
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

// A text array literal of locale names.
std::string LanguageArray(const std::vector<std::string>& languages) {
  std::string array = "{";
  for (std::size_t i = 0; i < languages.size(); ++i) {
    if (i > 0) array += ',';
    array += '"';
    for (char c : languages[i]) {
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
  ~Result() { PQclear(result_); }
  int Rows() const { return PQntuples(result_); }
  std::string Text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
  }
  std::int64_t Int(int row, int column) const {
    return BigEndian(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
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
    unit.forms = SplitForms(Text(row, 8));
    return unit;
  }

 private:
  PGresult* result_;
};

std::string PostgresStore::WithoutPassword(const std::string& text, const std::string& url) {
  std::string cleaned = text;
  PQconninfoOption* options = PQconninfoParse(url.c_str(), nullptr);
  for (PQconninfoOption* o = options; o && o->keyword; ++o) {
    if (std::strcmp(o->keyword, "password") != 0 || !o->val || !*o->val) continue;
    const std::string password = o->val;
    for (std::size_t at = 0; (at = cleaned.find(password, at)) != std::string::npos;)
      cleaned.replace(at, password.size(), "***");
  }
  PQconninfoFree(options);
  return cleaned;
}

PostgresStore::PostgresStore(const std::string& url) : url_(url) {
  conn_ = PQconnectStart(url.c_str());
  if (!conn_) throw MemoryUnavailable("the team memory: out of memory");
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTimeLimitMs);
  for (PostgresPollingStatusType status = PGRES_POLLING_WRITING;;) {
    if (PQstatus(conn_) == CONNECTION_BAD) status = PGRES_POLLING_FAILED;
    if (status == PGRES_POLLING_OK) break;
    if (status == PGRES_POLLING_FAILED) Broken(PQerrorMessage(conn_));
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) Broken("no answer within the time limit");
    pollfd wait{PQsocket(conn_),
                static_cast<short>(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    if (::poll(&wait, 1, static_cast<int>(left)) < 0 && errno != EINTR) Broken("cannot wait");
    status = PQconnectPoll(conn_);
  }
  PQsetnonblocking(conn_, 1);
  // The server's notices ("already exists, skipping") are no news here.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  const char* host = PQhost(conn_);
  const char* db = PQdb(conn_);
  name_ = std::string("PostgreSQL ") + (db ? db : "") + " on " + (host ? host : "");
  Transaction([&] { Run(kSchema, {}, kWriteLimitMs); });
}

PostgresStore::~PostgresStore() { PQfinish(conn_); }

void PostgresStore::Broken(const std::string& cause) {
  std::string why = cause;
  while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
  PQfinish(conn_);
  conn_ = nullptr;
  throw MemoryUnavailable("the team memory: " + WithoutPassword(why, url_));
}

PostgresStore::Result PostgresStore::Run(const std::string& sql, const std::vector<Param>& params,
                                         int time_limit_ms) {
  if (!conn_) throw MemoryUnavailable("the team memory: not connected");
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const Param& p : params) {
    values.push_back(p.value.data());
    lengths.push_back(static_cast<int>(p.value.size()));
    formats.push_back(p.binary ? 1 : 0);
  }
  const bool sent =
      params.empty() && sql.find(';') != std::string::npos
          ? PQsendQuery(conn_, sql.c_str())
          : PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr,
                              values.data(), lengths.data(), formats.data(), 1);
  if (!sent) Broken(PQerrorMessage(conn_));
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(time_limit_ms);
  // Waits until a result can be read without blocking.
  auto wait_ready = [&](PGresult* held) {
    for (;;) {
      const int flush = PQflush(conn_);
      if (flush < 0) {
        PQclear(held);
        Broken(PQerrorMessage(conn_));
      }
      if (flush == 0 && !PQisBusy(conn_)) return;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        PQclear(held);
        // A server that still answers is asked to stop the query, and the
        // connection stays; one that does not is left.
        bool cancelled = false;
        if (PGcancel* cancel = PQgetCancel(conn_)) {
          char ignored[256];
          cancelled = PQcancel(cancel, ignored, sizeof ignored) == 1;
          PQfreeCancel(cancel);
        }
        if (cancelled && Drained()) throw MemoryTimeout("the team memory: a query took too long");
        Broken("no answer within the time limit");
      }
      pollfd wait{PQsocket(conn_), static_cast<short>(POLLIN | (flush == 1 ? POLLOUT : 0)), 0};
      if (::poll(&wait, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
        PQclear(held);
        Broken("cannot wait for the server");
      }
      if ((wait.revents & (POLLIN | POLLERR | POLLHUP)) && !PQconsumeInput(conn_)) {
        PQclear(held);
        Broken(PQerrorMessage(conn_));
      }
    }
  };
  // Every result of the query string is read; the first one that failed, or
  // else the last one, is the answer.
  PGresult* last = nullptr;
  std::string failure;
  for (;;) {
    wait_ready(last);
    PGresult* result = PQgetResult(conn_);
    if (!result) break;
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && failure.empty())
      failure = PQresultErrorMessage(result);
    PQclear(last);
    last = result;
  }
  if (PQstatus(conn_) == CONNECTION_BAD) {
    PQclear(last);
    Broken(PQerrorMessage(conn_));
  }
  if (!failure.empty()) {
    PQclear(last);
    if (failure.find("No space left") != std::string::npos ||
        failure.find("could not extend") != std::string::npos)
      throw MemoryFull("the team memory: " + failure);
    throw MemoryError("the team memory: " + WithoutPassword(failure, url_));
  }
  return Result(last);
}

bool PostgresStore::Drained() {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kDrainMs);
  for (;;) {
    while (!PQisBusy(conn_)) {
      PGresult* result = PQgetResult(conn_);
      if (!result) return PQstatus(conn_) == CONNECTION_OK;
      PQclear(result);
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd wait{PQsocket(conn_), POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
    if (!PQconsumeInput(conn_)) return false;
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

void PostgresStore::Insert(const MemoryUnit& unit) {
  Run("WITH s AS (INSERT INTO tm_sources(key, context, msgid, msgid_plural) "
      "VALUES($1, $2, $3, $4) ON CONFLICT (key) DO UPDATE SET key = EXCLUDED.key RETURNING id) "
      "INSERT INTO tm_translations(source_id, language, kind, file, domain, date, forms) "
      "SELECT id, $5, $6::integer, $7, $8, $9, $10 FROM s "
      "ON CONFLICT (source_id, language, kind, file) DO UPDATE SET "
      "domain = EXCLUDED.domain, date = EXCLUDED.date, forms = EXCLUDED.forms",
      {{SourceKey(unit.source), true},
       {unit.source.context},
       {unit.source.msgid},
       {unit.source.msgid_plural},
       {unit.language},
       {std::to_string(static_cast<int>(unit.origin.kind))},
       {unit.origin.file},
       {unit.origin.domain},
       {unit.origin.date},
       {JoinForms(unit.forms), true}},
      kWriteLimitMs);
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
    for (const MemoryUnit& unit : units) Insert(unit);
    Run("INSERT INTO tm_seeded_files(path, size, mtime, damaged) VALUES($1, $2, $3, $4) "
        "ON CONFLICT (path) DO UPDATE SET size = EXCLUDED.size, mtime = EXCLUDED.mtime, "
        "damaged = EXCLUDED.damaged",
        {{path},
         {std::to_string(stamp.size)},
         {std::to_string(stamp.mtime)},
         {stamp.damaged ? "true" : "false"}},
        kWriteLimitMs);
  });
}

void PostgresStore::Upsert(const std::vector<MemoryUnit>& units) {
  Transaction([&] {
    for (const MemoryUnit& unit : units) Insert(unit);
  });
}

std::vector<MemoryUnit> PostgresStore::Units(const std::string& sql,
                                             const std::vector<Param>& params) {
  Result result = Run(sql, params, kTimeLimitMs);
  std::vector<MemoryUnit> units;
  units.reserve(static_cast<std::size_t>(result.Rows()));
  for (int row = 0; row < result.Rows(); ++row) units.push_back(result.Unit(row));
  return units;
}

std::vector<MemoryUnit> PostgresStore::Exact(const std::vector<std::string>& languages,
                                             const std::string& msgid,
                                             const std::string& msgid_plural) {
  return Units(std::string("SELECT ") + kUnitColumns +
                   " FROM tm_sources s JOIN tm_translations t ON t.source_id = s.id"
                   " WHERE s.msgid = $1 AND s.msgid_plural = $2 AND t.language = ANY($3::text[])",
               {{msgid}, {msgid_plural}, {LanguageArray(languages)}});
}

std::vector<MemoryUnit> PostgresStore::Similar(const std::vector<std::string>& languages,
                                               const std::string& msgid,
                                               const std::vector<std::string>&, int limit) {
  try {
    return SimilarWithin(languages, msgid, limit);
  } catch (const MemoryTimeout&) {
    return {};  // no similar sources this time; exact ones came first
  }
}

std::vector<MemoryUnit> PostgresStore::SimilarWithin(const std::vector<std::string>& languages,
                                                     const std::string& msgid, int limit) {
  return Units(std::string("SELECT ") + kUnitColumns +
                   " FROM (SELECT id, msgid <-> $1 AS distance FROM tm_sources"
                   " WHERE msgid % $1 AND EXISTS(SELECT 1 FROM tm_translations x"
                   " WHERE x.source_id = tm_sources.id AND x.language = ANY($2::text[]))"
                   " ORDER BY msgid <-> $1 LIMIT $3::integer) f"
                   " JOIN tm_sources s ON s.id = f.id"
                   " JOIN tm_translations t ON t.source_id = s.id AND t.language = ANY($2::text[])"
                   " ORDER BY f.distance, s.id",
               {{msgid}, {LanguageArray(languages)}, {std::to_string(limit)}});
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
