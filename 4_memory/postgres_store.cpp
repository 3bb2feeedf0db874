#include "4_memory/postgres_store.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QCryptographicHash>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <unordered_set>

#include "4_memory/memory_error.h"
#include "4_memory/similarity.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes may take longer than a lookup: a save of a whole catalog is one
// transaction of many statements, each held to this.
constexpr int kWriteLimitMs = 5000;
// The sources a similar lookup may rank: rarer words are added to the query
// while their sources stay within it (as in the local memory).
constexpr std::int64_t kMatchBudget = 3000;

// Similar sources are found by their words, as the local memory finds them
// with its full-text index: a source's words (SourceWords) are posted in
// tm_words with how often each occurs, tm_word_docs counts the sources of
// each word and tm_stats all sources and their words, for the ranking.
// Sources are never removed, so these counts only grow (and tm_words needs
// no foreign key, whose check per row would double the time of a write).
constexpr const char* kSchema = R"sql(
SELECT pg_advisory_xact_lock(7020260101);
CREATE TABLE IF NOT EXISTS tm_sources(
  id bigserial PRIMARY KEY,
  key bytea NOT NULL UNIQUE,
  context text NOT NULL,
  msgid text NOT NULL,
  msgid_plural text NOT NULL,
  words integer NOT NULL DEFAULT 0);
ALTER TABLE tm_sources ADD COLUMN IF NOT EXISTS words integer NOT NULL DEFAULT 0;
DROP INDEX IF EXISTS tm_sources_trigram_distance;
CREATE INDEX IF NOT EXISTS tm_sources_msgid ON tm_sources USING hash (msgid);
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
CREATE TABLE IF NOT EXISTS tm_words(
  word text COLLATE "C" NOT NULL,
  source_id bigint NOT NULL,
  freq integer NOT NULL,
  words integer NOT NULL,
  PRIMARY KEY(word, source_id) INCLUDE (freq, words));
CREATE TABLE IF NOT EXISTS tm_word_docs(
  word text COLLATE "C" PRIMARY KEY,
  docs bigint NOT NULL);
CREATE TABLE IF NOT EXISTS tm_stats(
  one boolean PRIMARY KEY DEFAULT true CHECK (one),
  sources bigint NOT NULL,
  words bigint NOT NULL);
INSERT INTO tm_stats VALUES (true, 0, 0) ON CONFLICT DO NOTHING;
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
    const std::string forms = Text(row, 8);
    for (const std::string_view form : SplitForms(forms)) unit.forms.emplace_back(form);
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
  // A lookup is too short to gain from compiling its plan, which costs
  // hundreds of milliseconds whenever the planner overestimates it.
  Run("SET jit = off", {}, kTimeLimitMs);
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

void PostgresStore::AwaitReady(Deadline deadline, PGresult* held) {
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
      // The request is sent from a thread of its own, since PQcancel
      // connects without a time limit: a host that stopped answering would
      // hold it for as long as TCP tries.
      bool cancelled = false;
      if (PGcancel* cancel = PQgetCancel(conn_)) {
        std::thread([cancel] {
          char ignored[256];
          PQcancel(cancel, ignored, sizeof ignored);
          PQfreeCancel(cancel);
        }).detach();
        cancelled = true;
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
}

PostgresStore::Result PostgresStore::Collect(Deadline deadline) {
  // Every result of the query string is read; the first one that failed, or
  // else the last one, is the answer.
  PGresult* last = nullptr;
  std::string failure;
  for (;;) {
    AwaitReady(deadline, last);
    PGresult* result = PQgetResult(conn_);
    if (!result) break;
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && failure.empty())
      failure = status == PGRES_COPY_IN ? "the server awaits data not sent"
                                        : PQresultErrorMessage(result);
    PQclear(last);
    last = result;
    // A copy the server waits for is ended, so that the connection goes on.
    if (status == PGRES_COPY_IN && PQputCopyEnd(conn_, "not expected") < 0) {
      PQclear(last);
      Broken(PQerrorMessage(conn_));
    }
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
  return Collect(Clock::now() + std::chrono::milliseconds(time_limit_ms));
}

PostgresStore::Result PostgresStore::RunPrepared(const char* name, const std::string& sql,
                                                 const std::vector<Param>& params,
                                                 int time_limit_ms) {
  if (!conn_) throw MemoryUnavailable("the team memory: not connected");
  const Deadline deadline = Clock::now() + std::chrono::milliseconds(time_limit_ms);
  if (!prepared_.count(name)) {
    if (!PQsendPrepare(conn_, name, sql.c_str(), static_cast<int>(params.size()), nullptr))
      Broken(PQerrorMessage(conn_));
    Collect(deadline);
    prepared_.insert(name);
  }
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const Param& p : params) {
    values.push_back(p.value.data());
    lengths.push_back(static_cast<int>(p.value.size()));
    formats.push_back(p.binary ? 1 : 0);
  }
  if (!PQsendQueryPrepared(conn_, name, static_cast<int>(params.size()), values.data(),
                           lengths.data(), formats.data(), 1))
    Broken(PQerrorMessage(conn_));
  return Collect(deadline);
}

void PostgresStore::CopyIn(const std::string& sql, const std::string& data, int time_limit_ms) {
  if (!conn_) throw MemoryUnavailable("the team memory: not connected");
  if (!PQsendQuery(conn_, sql.c_str())) Broken(PQerrorMessage(conn_));
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(time_limit_ms);
  AwaitReady(deadline, nullptr);
  PGresult* started = PQgetResult(conn_);
  if (PQresultStatus(started) != PGRES_COPY_IN) {
    // The statement failed: its error is the answer.
    const std::string failure = started ? PQresultErrorMessage(started) : "no answer";
    PQclear(started);
    Collect(deadline);
    throw MemoryError("the team memory: " + WithoutPassword(failure, url_));
  }
  PQclear(started);
  // Waits until the connection's buffer takes more.
  auto writable = [&] {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) Broken("no answer within the time limit");
    pollfd wait{PQsocket(conn_), POLLIN | POLLOUT, 0};
    if (::poll(&wait, 1, static_cast<int>(left)) < 0 && errno != EINTR)
      Broken("cannot wait for the server");
    if ((wait.revents & (POLLIN | POLLERR | POLLHUP)) && !PQconsumeInput(conn_))
      Broken(PQerrorMessage(conn_));
    if (PQflush(conn_) < 0) Broken(PQerrorMessage(conn_));
  };
  constexpr std::size_t kChunk = 256 * 1024;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t size = std::min(kChunk, data.size() - at);
    const int put = PQputCopyData(conn_, data.data() + at, static_cast<int>(size));
    if (put < 0) Broken(PQerrorMessage(conn_));
    if (put == 0) {
      writable();
      continue;
    }
    at += size;
  }
  for (int ended; (ended = PQputCopyEnd(conn_, nullptr)) != 1;) {
    if (ended < 0) Broken(PQerrorMessage(conn_));
    writable();
  }
  Collect(deadline);
}

bool PostgresStore::Drained() {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kCancelWaitMs);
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

namespace {

// The staging tables a write copies its units and their sources' words
// into, emptied at each commit.
constexpr const char* kStaging = R"sql(
CREATE TEMP TABLE IF NOT EXISTS tm_incoming(
  n integer NOT NULL, key bytea NOT NULL, context text NOT NULL, msgid text NOT NULL,
  msgid_plural text NOT NULL, words integer NOT NULL, language text NOT NULL,
  kind integer NOT NULL, file text NOT NULL, domain text NOT NULL, date text NOT NULL,
  forms bytea NOT NULL) ON COMMIT DELETE ROWS;
CREATE TEMP TABLE IF NOT EXISTS tm_incoming_words(
  key bytea NOT NULL, word text COLLATE "C" NOT NULL, freq integer NOT NULL)
  ON COMMIT DELETE ROWS;
)sql";

// Set-based statements take the staged units in: new sources in the order
// they came (so that ids rise as they would row by row) with their words and
// the counts, then each translation, the last of the same origin winning, as
// row by row. Word counts are locked in the order of the words, so that two
// writers never wait for each other in a circle.
constexpr const char* kTakeSources = R"sql(
ANALYZE tm_incoming;
ANALYZE tm_incoming_words;
WITH new AS (
  INSERT INTO tm_sources(key, context, msgid, msgid_plural, words)
    SELECT key, context, msgid, msgid_plural, words
    FROM (SELECT DISTINCT ON (key) * FROM tm_incoming ORDER BY key, n) first
    ORDER BY n
    ON CONFLICT (key) DO NOTHING
    RETURNING id, key, words),
posted AS (
  INSERT INTO tm_words(word, source_id, freq, words)
    SELECT w.word, new.id, w.freq, new.words FROM new JOIN tm_incoming_words w ON w.key = new.key
    ORDER BY w.word, new.id
    RETURNING word),
counted AS (
  INSERT INTO tm_word_docs(word, docs)
    SELECT word, count(*) FROM posted GROUP BY word ORDER BY word
    ON CONFLICT (word) DO UPDATE SET docs = tm_word_docs.docs + EXCLUDED.docs)
UPDATE tm_stats SET sources = tm_stats.sources + added.sources, words = tm_stats.words + added.words
  FROM (SELECT count(*) AS sources, coalesce(sum(words), 0) AS words FROM new) added
  WHERE added.sources > 0
  RETURNING added.sources, tm_stats.sources;
)sql";
constexpr const char* kTakeTranslations = R"sql(
INSERT INTO tm_translations(source_id, language, kind, file, domain, date, forms)
  SELECT s.id, last.language, last.kind, last.file, last.domain, last.date, last.forms
  FROM (SELECT DISTINCT ON (key, language, kind, file) * FROM tm_incoming
        ORDER BY key, language, kind, file, n DESC) last
  JOIN tm_sources s ON s.key = last.key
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
  CopyRows words;
  std::unordered_set<std::string> keys;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const MemoryUnit& unit = units[i];
    std::string key = SourceKey(unit.source);
    const std::vector<std::string> source_words = SourceWords(unit.source.msgid);
    rows.Row(12);
    rows.Field(static_cast<std::int32_t>(i));
    rows.Field(key);
    rows.Field(unit.source.context);
    rows.Field(unit.source.msgid);
    rows.Field(unit.source.msgid_plural);
    rows.Field(static_cast<std::int32_t>(source_words.size()));
    rows.Field(unit.language);
    rows.Field(static_cast<std::int32_t>(unit.origin.kind));
    rows.Field(unit.origin.file);
    rows.Field(unit.origin.domain);
    rows.Field(unit.origin.date);
    rows.Field(JoinForms(unit.forms));
    if (!keys.insert(key).second) continue;
    std::map<std::string, std::int32_t> counted;
    for (const std::string& word : source_words) ++counted[word];
    for (const auto& [word, freq] : counted) {
      words.Row(3);
      words.Field(key);
      words.Field(word);
      words.Field(freq);
    }
  }
  Run(kStaging, {}, kWriteLimitMs);
  CopyIn("COPY tm_incoming FROM STDIN (FORMAT binary)", rows.Done(), limit);
  CopyIn("COPY tm_incoming_words FROM STDIN (FORMAT binary)", words.Done(), limit);
  Result added = Run(kTakeSources, {}, limit);
  Run(kTakeTranslations, {}, limit);
  // The planner is told of a table that grew by a tenth or more at once (as
  // when the machine's catalogs first fill a new server): with what it knew
  // of the smaller tables, its plans for lookups can take a hundred times as
  // long, until the server's own ANALYZE comes round.
  if (added.Rows() > 0 && added.Int(0, 0) >= 500 && added.Int(0, 0) * 10 >= added.Int(0, 1))
    stale_statistics_ = true;
}

void PostgresStore::RefreshStatistics() {
  if (!stale_statistics_) return;
  stale_statistics_ = false;
  try {
    Run("ANALYZE tm_sources, tm_translations, tm_words, tm_word_docs", {}, kWriteLimitMs);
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

std::vector<MemoryUnit> PostgresStore::Similar(const std::vector<std::string>& languages,
                                               const std::string&,
                                               const std::vector<std::string>& words, int limit) {
  try {
    return SimilarWithin(languages, words, limit);
  } catch (const MemoryTimeout&) {
    return {};  // no similar sources this time; exact ones came first
  }
}

std::vector<MemoryUnit> PostgresStore::SimilarWithin(const std::vector<std::string>& languages,
                                                     const std::vector<std::string>& words,
                                                     int limit) {
  if (words.empty()) return {};
  // As the local memory does: the rarest words find the likeliest sources
  // fastest, so words are taken rarest first while their sources stay
  // within the budget (the rarest always), at most six; the sources holding
  // any are ranked by Okapi BM25 (k1 = 1.2, b = 0.75, as SQLite's FTS5
  // ranks them), and those with a translation into one of the languages are
  // taken best first.
  // Per chosen word, weight = (k1 + 1) * idf and per_word = k1 * b / the
  // mean number of words of a source; k1 * (1 - b) = 0.3.
  static const std::string sql =
      std::string(
          "WITH counted AS ("
          " SELECT word, docs, row_number() OVER w AS i, sum(docs) OVER w AS total"
          " FROM tm_word_docs WHERE word = ANY($1::text[])"
          " WINDOW w AS (ORDER BY docs, word ROWS UNBOUNDED PRECEDING)),"
          " chosen AS ("
          " SELECT word,"
          " 2.2 * greatest(ln(((SELECT sources FROM tm_stats) - docs + 0.5)::float8"
          " / (docs + 0.5)), 1e-6) AS weight,"
          " 0.9::float8 * greatest((SELECT sources FROM tm_stats), 1)"
          " / greatest((SELECT words FROM tm_stats), 1) AS per_word"
          " FROM counted WHERE i <= 6 AND (i = 1 OR total <= $4::bigint)),"
          " ranked AS ("
          " SELECT p.source_id, sum(c.weight * p.freq / (p.freq + 0.3::float8 + c.per_word * "
          "p.words))"
          " AS score FROM chosen c JOIN tm_words p ON p.word = c.word GROUP BY p.source_id),"
          " best AS ("
          " SELECT r.source_id, r.score FROM (SELECT * FROM ranked ORDER BY score DESC, source_id"
          " OFFSET 0) r"
          " WHERE EXISTS(SELECT 1 FROM tm_translations x"
          " WHERE x.source_id = r.source_id AND x.language = ANY($2::text[]))"
          " LIMIT $3::integer)"
          " SELECT ") +
      kUnitColumns +
      " FROM best f JOIN tm_sources s ON s.id = f.source_id"
      " JOIN tm_translations t ON t.source_id = s.id AND t.language = ANY($2::text[])"
      " ORDER BY f.score DESC, s.id, t.language COLLATE \"C\", t.kind, t.file COLLATE \"C\"";
  std::vector<std::string> distinct = words;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  return Units("similar", sql,
               {{TextArray(distinct)},
                {TextArray(languages)},
                {std::to_string(limit)},
                {std::to_string(kMatchBudget)}});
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
