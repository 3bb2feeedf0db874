/*
 * Keeps translation units in an SQLite database and answers exact and similarity lookups on them.
 * Writes go through Transaction and Insert, which split a unit into a source row and a translation
 * row. Similarity lookups first call CatchUp, which brings an in-memory SourceIndex level with the
 * sources table, then ask the index for the best ids and read their units from the database.
 * Stores on the same path can share one index, which is copied before a store adds to it. SQL runs
 * through Statement objects that Prepared keeps for reuse, and SQLite errors become exceptions in
 * Fail.
 */
#include "4_memory/sqlite_store.h"

#include <mutex>

#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "4_memory/memory_error.h"
#include "4_memory/sqlite_library.h"

namespace {

// Run at every opening, so each command must be harmless when repeated. The UNIQUE key starts with
// msgid and msgid_plural so that its index also serves Exact, which gives no context. The
// translations key starts with source and language, as the lookups by source id do, and allows one
// row per source, language, kind and file.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS sources(
  id INTEGER PRIMARY KEY,
  context TEXT NOT NULL,
  msgid TEXT NOT NULL,
  msgid_plural TEXT NOT NULL,
  UNIQUE(msgid, msgid_plural, context));
CREATE TABLE IF NOT EXISTS translations(
  source_id INTEGER NOT NULL,
  language TEXT NOT NULL,
  kind INTEGER NOT NULL,
  file TEXT NOT NULL,
  domain TEXT NOT NULL,
  date TEXT NOT NULL,
  forms BLOB NOT NULL,
  PRIMARY KEY(source_id, language, kind, file)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS translations_by_file ON translations(file, kind);
CREATE TABLE IF NOT EXISTS seeded_files(
  path TEXT PRIMARY KEY,
  size INTEGER NOT NULL,
  mtime INTEGER NOT NULL,
  damaged INTEGER NOT NULL);
DROP TABLE IF EXISTS sources_vocabulary;
DROP TABLE IF EXISTS sources_fts;
)sql";

// The columns every query of units selects, in this order.
constexpr const char* kUnitColumns =
    "s.context, s.msgid, s.msgid_plural, t.language, t.kind, t.domain, t.file, t.date, t.forms";

// At most this many languages are looked for at once; fewer are repeated.
constexpr int kLanguageSlots = 4;

}  // namespace

// Owns one prepared statement, which must be finalized before its connection closes. SQLite
// numbers parameters from 1 and result columns from 0.
class SqliteStore::Statement {
 public:
  Statement(SqliteStore& store, const char* sql) : store_(store) {
    // The persistent flag tells SQLite that the statement will be kept for long and used many
    // times.
    const int rc =
        sq::sqlite3_prepare_v3(store.db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) store.Fail(rc, "preparing a query");
  }
  ~Statement() { sq::sqlite3_finalize(stmt_); }

  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so temporaries may be passed. An
  // empty string is bound as empty text rather than NULL, which the NOT NULL columns would refuse.
  Statement& Bind(int index, const std::string& text) {
    Check(sq::sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
    return *this;
  }
  Statement& BindBlob(int index, const std::string& bytes) {
    Check(sq::sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                                SQLITE_TRANSIENT));
    return *this;
  }
  Statement& Bind(int index, std::int64_t value) {
    Check(sq::sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  // Fills all four slots so that the SQL text, and with it the prepared statement, is the same for
  // any number of languages. {"de", "fr"} binds de, fr, fr, fr; languages after the fourth are not
  // bound.
  Statement& BindLanguages(int first, const std::vector<std::string>& languages) {
    for (int i = 0; i < kLanguageSlots; ++i) {
      const std::size_t from =
          std::min(static_cast<std::size_t>(i), languages.empty() ? 0 : languages.size() - 1);
      Bind(first + i, languages.empty() ? std::string() : languages[from]);
    }
    return *this;
  }
  // True while a row is there.
  bool Step() {
    const int rc = sq::sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // Resetting at the end or on an error readies the statement for another run and ends its read.
    // A caller that stops while rows remain must call Reset itself, or the read stays open.
    sq::sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE) store_.Fail(rc, "reading or writing");
    return false;
  }
  void Run() {
    while (Step()) {
    }
  }
  // SQLite's reset alone keeps the bound values, so they are cleared separately.
  void Reset() {
    sq::sqlite3_reset(stmt_);
    sq::sqlite3_clear_bindings(stmt_);
  }
  // Takes the length from SQLite instead of looking for a terminating zero, so zero bytes inside a
  // value survive. The pointer is null for NULL and for an empty blob; both give an empty string.
  std::string Text(int column) const {
    const auto* text = static_cast<const char*>(sq::sqlite3_column_blob(stmt_, column));
    return text ? std::string(text,
                              static_cast<std::size_t>(sq::sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }
  std::int64_t Int(int column) const { return sq::sqlite3_column_int64(stmt_, column); }

  // The column numbers follow kUnitColumns, so the two must change together.
  MemoryUnit Unit() const {
    MemoryUnit unit;
    unit.source.context = Text(0);
    unit.source.msgid = Text(1);
    unit.source.msgid_plural = Text(2);
    unit.language = Text(3);
    // Keeps a stored number within 0 to 2 before the cast: 7 would be read as 2.
    unit.origin.kind = static_cast<MemoryOrigin::Kind>(std::clamp<std::int64_t>(Int(4), 0, 2));
    unit.origin.domain = Text(5);
    unit.origin.file = Text(6);
    unit.origin.date = Text(7);
    // The named string keeps the bytes alive while the loop reads the forms as views.
    const std::string forms = Text(8);
    for (const std::string_view form : SplitForms(forms)) unit.forms.emplace_back(form);
    return unit;
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) store_.Fail(rc, "binding a value");
  }
  SqliteStore& store_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Either leaves a usable connection or throws with the handle closed. SQLite must be loaded before
// any other sq:: call. The connection is opened without SQLite's own mutex, so only one thread may
// use a store at a time.
SqliteStore::SqliteStore(const std::string& path, bool check) : path_(path) {
  sq::Load();
  std::error_code error;
  // The error is not looked at: if the directory is missing, opening the database fails and
  // reports it.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  const int rc = sq::sqlite3_open_v2(
      path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
      nullptr);
  if (rc != SQLITE_OK) {
    // A failed opening usually still leaves a handle, which holds the message and must be closed.
    // Without one only the code's general text is available.
    const std::string cause = db_ ? sq::sqlite3_errmsg(db_) : sq::sqlite3_errstr(rc);
    sq::sqlite3_close(db_);
    db_ = nullptr;
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) throw MemoryDamaged(path + ": " + cause);
    if (rc == SQLITE_FULL) throw MemoryFull(path + ": " + cause);
    throw MemoryUnavailable(path + ": " + cause);
  }
  try {
    sq::sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sq::sqlite3_extended_result_codes(db_, 0);
    // Runs before the commands that write, so a damaged file is not changed first. SQLite answers
    // with the single row "ok" or with rows describing the problems.
    if (check) {
      Statement integrity(*this, "PRAGMA integrity_check");
      std::string verdict;
      while (integrity.Step()) verdict += integrity.Text(0);
      if (verdict != "ok") throw MemoryDamaged(path + ": fails its integrity check");
    }
    // With a write-ahead log, readers and a writer do not block each other. In that mode NORMAL
    // may lose the latest commits on a power cut but keeps the database consistent.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec(kSchema);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the connection is
    // closed here.
    statements_.clear();
    sq::sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

// Statements go first because sqlite3_close refuses to close a connection that still has any.
SqliteStore::~SqliteStore() {
  statements_.clear();
  sq::sqlite3_close(db_);
}

// Only damage leads to a rebuild; other errors, such as a busy or unavailable database, reach the
// caller. The failed constructor has already closed the file when it is renamed. The new database
// starts empty, so it needs no integrity check.
std::unique_ptr<SqliteStore> SqliteStore::OpenOrRebuild(const std::string& path,
                                                        std::string* set_aside) {
  try {
    return std::make_unique<SqliteStore>(path, true);
  } catch (const MemoryDamaged&) {
    const std::string aside =
        path + ".damaged-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toStdString();
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    if (error)
      throw MemoryUnavailable(path + ": cannot set the damaged database aside: " + error.message());
    // SQLite's side files belong to the old database and must not lie beside the new one under its
    // name. Either may be absent, so errors are ignored.
    for (const char* suffix : {"-wal", "-shm"}) {
      std::filesystem::rename(path + suffix, aside + suffix, error);
    }
    if (set_aside) *set_aside = aside;
    return std::make_unique<SqliteStore>(path, false);
  }
}

// Throws on every path, so callers need no return after it. The low byte of a code is its primary
// code: 778, a write error, gives 10, which is SQLITE_IOERR.
void SqliteStore::Fail(int rc, const std::string& doing) const {
  const std::string cause =
      path_ + ": " + doing + ": " + (db_ ? sq::sqlite3_errmsg(db_) : sq::sqlite3_errstr(rc));
  const int system_error = db_ ? sq::sqlite3_system_errno(db_) : 0;
  // A full disk or quota can show up as a plain I/O error, told apart only by the system's error
  // number. This must precede the switch, which would report it as unavailable.
  if ((rc & 0xff) == SQLITE_IOERR &&
      (system_error == ENOSPC || system_error == EFBIG || system_error == EDQUOT))
    throw MemoryFull(cause);
  switch (rc & 0xff) {
    case SQLITE_FULL:
      throw MemoryFull(cause);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      throw MemoryBusy(cause);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      throw MemoryDamaged(cause);
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
      throw MemoryUnavailable(cause);
    default:
      throw MemoryError(cause);
  }
}

// Runs all commands in the string, which kSchema relies on. The message is freed unread because
// Fail asks the connection for it.
void SqliteStore::Exec(const char* sql) {
  char* message = nullptr;
  const int rc = sq::sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  sq::sqlite3_free(message);
  if (rc != SQLITE_OK) Fail(rc, "setting up");
}

// Hands out one statement per SQL text, reset and without bindings. Asking for the same text again
// resets the statement an earlier caller may still be reading, so finish with it first. The
// unique_ptr keeps references valid while the list grows.
SqliteStore::Statement& SqliteStore::Prepared(const char* sql) {
  for (auto& [key, statement] : statements_) {
    if (key == sql) {
      statement->Reset();
      return *statement;
    }
  }
  statements_.emplace_back(sql, std::make_unique<Statement>(*this, sql));
  return *statements_.back().second;
}

void SqliteStore::Transaction(const std::function<void()>& body) {
  // SQLite's data_version does not change for a connection's own writes, so this flag tells
  // CatchUp about them. After a rollback it costs only a needless look.
  wrote_ = true;
  // IMMEDIATE takes the write lock now, so a busy database shows before any work is done. It
  // stands outside the try, as there is nothing to roll back if it fails. Transactions cannot be
  // nested.
  Exec("BEGIN IMMEDIATE");
  try {
    body();
    Exec("COMMIT");
  } catch (...) {
    // The result is ignored so that the caller gets the first error; SQLite may have rolled back
    // by itself already.
    sq::sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Opens no transaction of its own; ReplaceSeeded and Upsert call it inside theirs.
void SqliteStore::Insert(const MemoryUnit& unit) {
  Prepared(
      "INSERT INTO sources(context, msgid, msgid_plural) VALUES(?1, ?2, ?3) "
      "ON CONFLICT DO NOTHING")
      .Bind(1, unit.source.context)
      .Bind(2, unit.source.msgid)
      .Bind(3, unit.source.msgid_plural)
      .Run();
  std::int64_t id = 0;
  // No change means that the source was there already. The last insert id would then belong to
  // some earlier row, so the source is looked up instead.
  if (sq::sqlite3_changes(db_) > 0) {
    id = sq::sqlite3_last_insert_rowid(db_);
  } else {
    Statement& find =
        Prepared("SELECT id FROM sources WHERE msgid = ?1 AND msgid_plural = ?2 AND context = ?3");
    find.Bind(1, unit.source.msgid).Bind(2, unit.source.msgid_plural).Bind(3, unit.source.context);
    if (!find.Step()) Fail(SQLITE_ERROR, "finding a source");
    id = find.Int(0);
    find.Reset();
  }
  // A unit with the same source, language, kind and file overwrites the stored one; the same
  // translation from another file gets its own row.
  Prepared(
      "INSERT INTO translations(source_id, language, kind, file, domain, date, forms) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) "
      "ON CONFLICT(source_id, language, kind, file) DO UPDATE SET "
      "domain = excluded.domain, date = excluded.date, forms = excluded.forms")
      .Bind(1, id)
      .Bind(2, unit.language)
      .Bind(3, static_cast<std::int64_t>(unit.origin.kind))
      .Bind(4, unit.origin.file)
      .Bind(5, unit.origin.domain)
      .Bind(6, unit.origin.date)
      .BindBlob(7, JoinForms(unit.forms))
      .Run();
}

std::optional<SeededFile> SqliteStore::Seeded(const std::string& path) {
  Statement& query = Prepared("SELECT size, mtime, damaged FROM seeded_files WHERE path = ?1");
  query.Bind(1, path);
  if (!query.Step()) return std::nullopt;
  // The values are read before Reset, after which the row is gone.
  SeededFile file{query.Int(0), query.Int(1), query.Int(2) != 0};
  query.Reset();
  return file;
}

// Old units out, new units in and the stamp written in one transaction, so the stamp cannot
// describe units that were not stored.
void SqliteStore::ReplaceSeeded(const std::string& path, const SeededFile& stamp,
                                const std::vector<MemoryUnit>& units) {
  Transaction([&] {
    // Other kinds of the same file stay, and so do the source rows. Insert stores each unit under
    // its own file and kind, so a later call removes only those carrying this path and kind 0.
    Prepared("DELETE FROM translations WHERE file = ?1 AND kind = 0").Bind(1, path).Run();
    for (const MemoryUnit& unit : units) Insert(unit);
    Prepared(
        "INSERT OR REPLACE INTO seeded_files(path, size, mtime, damaged) "
        "VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, path)
        .Bind(2, stamp.size)
        .Bind(3, stamp.mtime)
        .Bind(4, std::int64_t{stamp.damaged ? 1 : 0})
        .Run();
  });
}

// One transaction for the whole list: either all units are stored or none.
void SqliteStore::Upsert(const std::vector<MemoryUnit>& units) {
  Transaction([&] {
    for (const MemoryUnit& unit : units) Insert(unit);
  });
}

// Gives the units of every context, as the context is not compared. Their order is not fixed.
std::vector<MemoryUnit> SqliteStore::Exact(const std::vector<std::string>& languages,
                                           const std::string& msgid,
                                           const std::string& msgid_plural) {
  static const std::string sql =
      std::string("SELECT ") + kUnitColumns +
      " FROM sources s JOIN translations t ON t.source_id = s.id"
      " WHERE s.msgid = ?1 AND s.msgid_plural = ?2 AND t.language IN (?3, ?4, ?5, ?6)";
  Statement& query = Prepared(sql.c_str());
  query.Bind(1, msgid).Bind(2, msgid_plural).BindLanguages(3, languages);
  std::vector<MemoryUnit> units;
  while (query.Step()) units.push_back(query.Unit());
  return units;
}

// Does the least that is needed: nothing if the database is unchanged, else adds the new sources,
// and builds a new index only if ids went backwards.
void SqliteStore::CatchUp() {
  Statement& version = Prepared("PRAGMA data_version");
  const std::int64_t now = version.Step() ? version.Int(0) : 0;
  version.Reset();
  // data_version changes when another connection commits, and wrote_ covers this one.
  if (now == data_version_ && !wrote_) return;
  data_version_ = now;
  wrote_ = false;
  // Any write may have added or removed a translation, even when no source is new.
  verdicts_.Clear();
  // Sources are never removed but with the whole database.
  Statement& last = Prepared("SELECT coalesce(max(id), 0) FROM sources");
  const std::int64_t last_id = last.Step() ? last.Int(0) : 0;
  last.Reset();
  // Stores sharing an index read it once: the first to need it reads it
  // while the others wait, and they take it.
  const std::shared_ptr<IndexGroup> group = std::move(group_);
  // The group has just been moved out of group_, so a store takes part once per ShareIndexOf. The
  // lock is declared after `group` so that the mutex is released before the last reference to it
  // can go.
  std::unique_lock<std::mutex> reading;
  if (group) {
    reading = std::unique_lock<std::mutex>(group->lock);
    // An index already published is taken and the lock dropped at once; the steps below then add
    // whatever it lacks.
    if (group->index) {
      index_ = group->index;
      index_shared_ = true;
      reading.unlock();
    }
  }
  // Does nothing unless the lock is still held, that is, unless this store is the one building the
  // index for its group.
  auto publish = [&] {
    if (!reading.owns_lock()) return;
    group->index = index_;
    index_shared_ = true;
  };
  // A highest id below the index's, say 20 against 500, means that the table was started anew, so
  // the index must be too.
  if (last_id < index_->LastId()) {
    index_ = std::make_shared<SourceIndex>();
    index_shared_ = false;
  }
  // Publishing is needed even with nothing to add, since other stores may be waiting for this
  // index.
  if (last_id == index_->LastId()) return publish();
  // Other stores may be looking up in a shared index on their threads.
  if (index_shared_) {
    // The copy becomes this store's own; the others keep the old one alive through their pointers.
    index_ = std::make_shared<SourceIndex>(*index_);
    index_shared_ = false;
  }
  // New sources get ids above the highest present, so an index ending at 40 lacks just 41 to 43
  // when the table ends at 43. The order matters because Add wants growing ids.
  Statement& added = Prepared("SELECT id, msgid FROM sources WHERE id > ?1 ORDER BY id");
  added.Bind(1, index_->LastId());
  while (added.Step()) index_->Add(added.Int(0), added.Text(1));
  publish();
}

// Refuses other kinds of store, the store itself and a different path, since ids mean something
// only within one database. The index itself is taken at the next CatchUp.
bool SqliteStore::ShareIndexOf(MemoryStore& other) {
  auto* const same = dynamic_cast<SqliteStore*>(&other);
  if (same == nullptr || same == this || same->path_ != path_) return false;
  if (!same->group_) same->group_ = std::make_shared<IndexGroup>();
  group_ = same->group_;
  {
    const std::lock_guard<std::mutex> hold(group_->lock);
    // An empty index is not worth offering; the first store to catch up fills the group instead.
    // Marking the other store's index as shared makes it copy before adding to what others may be
    // reading.
    if (!group_->index && same->index_->size() > 0) {
      group_->index = same->index_;
      same->index_shared_ = true;
    }
  }
  // Another connection's versions say nothing of this one's: the next lookup
  // asks what the index lacks.
  data_version_ = -1;
  return true;
}

// The query is passed as a function for `verdicts_` to call. CatchUp clears `verdicts_` after a
// change, so it must have run before a lookup relies on this.
bool SqliteStore::Translated(std::int64_t source, const std::vector<std::string>& languages) {
  return verdicts_.Get(source, languages, [&] {
    Statement& query = Prepared(
        "SELECT 1 FROM translations WHERE source_id = ?1 AND language IN (?2, ?3, ?4, ?5) "
        "LIMIT 1");
    query.Bind(1, source).BindLanguages(2, languages);
    const bool translated = query.Step();
    // The statement stopped on its row, so it has to be reset by hand.
    query.Reset();
    return translated;
  });
}

std::vector<MemoryUnit> SqliteStore::Similar(const std::vector<std::string>& languages,
                                             const std::string& msgid,
                                             const std::vector<std::string>& words, int limit) {
  return SimilarAtLeast(languages, msgid, words, limit, 0);
}

// The words argument goes unused because the index splits `msgid` itself.
std::vector<MemoryUnit> SqliteStore::SimilarAtLeast(const std::vector<std::string>& languages,
                                                    const std::string& msgid,
                                                    const std::vector<std::string>&, int limit,
                                                    int least) {
  CatchUp();
  // Sources without a translation in these languages are turned down inside the search, so they do
  // not use up places within `limit`.
  const std::vector<SourceIndex::Hit> hits = index_->Best(
      msgid, limit, kCompleteFrom, least,
      [&](std::int64_t id) { return Translated(id, languages); }, scratch_);
  static const std::string sql = std::string("SELECT ") + kUnitColumns +
                                 " FROM sources s JOIN translations t ON t.source_id = s.id"
                                 " WHERE s.id = ?1 AND t.language IN (?2, ?3, ?4, ?5)";
  std::vector<MemoryUnit> units;
  // One query per hit keeps the best-first order of the hits. A source may have several
  // translations, so more than `limit` units can come back.
  for (const SourceIndex::Hit& hit : hits) {
    Statement& query = Prepared(sql.c_str());
    query.Bind(1, hit.id).BindLanguages(2, languages);
    while (query.Step()) units.push_back(query.Unit());
  }
  return units;
}

// Calls `unit` while the statement is still on a row. `unit` must not call ForEach on the same
// store, as that would reset the statement being read.
void SqliteStore::ForEach(const std::function<void(const MemoryUnit&)>& unit) {
  static const std::string sql = std::string("SELECT ") + kUnitColumns +
                                 " FROM translations t JOIN sources s ON s.id = t.source_id"
                                 " ORDER BY t.language, s.id, t.kind, t.file";
  Statement& query = Prepared(sql.c_str());
  while (query.Step()) unit(query.Unit());
}

// Includes sources whose translations have all been replaced, as their rows stay.
std::int64_t SqliteStore::SourceCount() {
  Statement& query = Prepared("SELECT count(*) FROM sources");
  std::int64_t count = query.Step() ? query.Int(0) : 0;
  query.Reset();
  return count;
}

// Counts rows, so a source counts once for each language, kind and file that translates it.
std::int64_t SqliteStore::TranslationCount() {
  Statement& query = Prepared("SELECT count(*) FROM translations");
  std::int64_t count = query.Step() ? query.Int(0) : 0;
  query.Reset();
  return count;
}
