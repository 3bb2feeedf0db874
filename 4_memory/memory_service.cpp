/*
 * Runs the translation memory on two threads, one for lookups and one for writes, each with its
 * own store. Public calls queue jobs on a worker; Guarded runs them there and turns exceptions
 * into Status messages, and results are queued back to the service's own thread. The constructor's
 * first job on the writer opens the database and then fulfils opened_, which OpenStore waits for.
 * The flags off_ and stopping_ are shared by both threads and make Guarded skip its job.
 */
#include "4_memory/memory_service.h"

#include <QMetaObject>
#include <QThread>

#include "4_memory/fallback_store.h"
#include "4_memory/memory_error.h"
#include "4_memory/postgres_store.h"
#include "4_memory/sqlite_store.h"
#include "4_memory/tmx.h"

// A thread and what lives on it: jobs are addressed to `context`, whose thread decides where they
// run, and `memory` is opened, used and closed there.
struct MemoryService::Worker {
  QThread thread;
  QObject* context = nullptr;
  std::unique_ptr<TranslationMemory> memory;
  FallbackStore* fallback = nullptr;  // inside memory, when a team's store is named
};

namespace {

std::unique_ptr<MemoryStore> OpenLocal(const std::string& path, bool check, std::string* aside) {
  if (check) return SqliteStore::OpenOrRebuild(path, aside);
  return std::make_unique<SqliteStore>(path, false);
}

// The lambdas hold copies of the settings because FallbackStore keeps the local opener and may
// call it long after this function has returned.
std::unique_ptr<MemoryStore> MakeStore(const MemoryConfig& config) {
  if (!config.server_url.empty()) {
    return std::make_unique<FallbackStore>(
        [url = config.server_url] { return std::make_unique<PostgresStore>(url); },
        [path = config.database_path] { return OpenLocal(path, false, nullptr); });
  }
  return OpenLocal(config.database_path, false, nullptr);
}

}  // namespace

MemoryService::MemoryService(MemoryConfig config, QObject* parent, Begin begin)
    : QObject(parent),
      config_(std::move(config)),
      lookups_(std::make_unique<Worker>()),
      writes_(std::make_unique<Worker>()),
      opened_future_(opened_.get_future().share()) {
  for (Worker* worker : {lookups_.get(), writes_.get()}) {
    // Created without a parent, since Qt does not move an object that has one to another thread;
    // it is deleted when its thread finishes.
    worker->context = new QObject;
    worker->context->moveToThread(&worker->thread);
    connect(&worker->thread, &QThread::finished, worker->context, &QObject::deleteLater);
  }
  // Jobs queued before the threads start wait in the event queue and run in order once they do.
  if (begin == Begin::kAtOnce) StartThreads();
  // The writer opens the database first, checking it and setting a damaged
  // one aside; the lookups wait for that before they open theirs.
  OnWorker(*writes_, [this] {
    std::string aside;
    try {
      // The local database is checked even when a team's server is named,
      // since the memory falls back to it.
      std::unique_ptr<MemoryStore> store = OpenLocal(config_.database_path, true, &aside);
      if (!config_.server_url.empty()) {
        // The local store was opened only to be checked. It is closed before MakeStore, which
        // opens it again only if the team's store cannot be reached.
        store.reset();
        store = MakeStore(config_);
        writes_->fallback = dynamic_cast<FallbackStore*>(store.get());
      }
      writes_->memory = std::make_unique<TranslationMemory>(std::move(store));
      // The team's store may already have failed while being opened, and the translator is told
      // now rather than after the next job.
      if (writes_->fallback) {
        const std::string status = writes_->fallback->TakeStatus();
        if (!status.empty()) Say(QString::fromStdString(status));
      }
    } catch (const MemoryFull&) {
      off_ = true;
      Say(
          tr("The disk holding the translation memory is full: the memory is off for this "
             "session."));
    } catch (const std::exception& e) {
      off_ = true;
      Say(tr("The translation memory cannot be opened (%1): it is off for this session.")
              .arg(QString::fromStdString(e.what())));
    }
    if (!aside.empty())
      Say(tr("The translation memory was damaged and has been set aside as %1; a new one is "
             "being built.")
              .arg(QString::fromStdString(aside)));
    // Done after a failure as well: a thread waiting in OpenStore would otherwise never go on.
    opened_.set_value();
  });
}

MemoryService::~MemoryService() {
  // Whatever was asked for is done, or closed, on the threads.
  StartThreads();
  // Set before the closing jobs are queued, so that jobs still waiting ahead of them return at
  // once from Guarded.
  stopping_ = true;
  for (Worker* worker : {lookups_.get(), writes_.get()}) {
    // The memory is closed on its own thread, where it was opened.
    QMetaObject::invokeMethod(
        worker->context, [worker] { worker->memory.reset(); }, Qt::BlockingQueuedConnection);
    worker->thread.quit();
    worker->thread.wait();
  }
}

void MemoryService::OnWorker(Worker& worker, std::function<void()> job) {
  QMetaObject::invokeMethod(worker.context, std::move(job), Qt::QueuedConnection);
}

// May be called on any thread. last_status_ is touched only in the queued function, on the
// service's own thread, and so needs no lock. A message equal to the one before it is dropped, so
// a failure repeated at every lookup is told once.
void MemoryService::Say(const QString& message) {
  QMetaObject::invokeMethod(
      this,
      [this, message] {
        if (message == last_status_) return;
        last_status_ = message;
        emit Status(message);
      },
      Qt::QueuedConnection);
}

// Reached from several places and possibly several threads; call_once keeps the threads from being
// started twice.
void MemoryService::StartThreads() const {
  std::call_once(started_, [this] {
    for (Worker* worker : {lookups_.get(), writes_.get()})
      worker->thread.start(QThread::LowPriority);
  });
}

std::unique_ptr<MemoryStore> MemoryService::OpenStore() const {
  // The writer opens the memory first.
  StartThreads();
  // Blocks the calling thread until the writer's opening job has ended, whether that succeeded or
  // not.
  opened_future_.wait();
  return MakeStore(config_);
}

void MemoryService::Guarded(Worker& worker, const std::function<void(TranslationMemory&)>& job) {
  if (off_ || stopping_) return;
  try {
    // True for the lookups at their first job. The writer's memory comes from the constructor's
    // job, which sets off_ when it fails.
    if (!worker.memory) {
      std::unique_ptr<MemoryStore> store = OpenStore();
      worker.fallback = dynamic_cast<FallbackStore*>(store.get());
      worker.memory = std::make_unique<TranslationMemory>(std::move(store));
    }
    job(*worker.memory);
  } catch (const MemoryFull&) {
    // Ends the memory for both threads, whereas the failures caught below leave it on for the next
    // job.
    off_ = true;
    Say(
        tr("The disk holding the translation memory is full: the memory is off for this "
           "session."));
  } catch (const MemoryBusy&) {
    // Another editor held the database too long; this write is skipped.
  } catch (const std::exception& e) {
    Say(tr("The translation memory failed: %1").arg(QString::fromStdString(e.what())));
  }
  // Looked at after a failed job too, since a job may fall back and then fail on the local store.
  if (worker.fallback) {
    const std::string status = worker.fallback->TakeStatus();
    if (!status.empty()) Say(QString::fromStdString(status));
  }
}

int MemoryService::Lookup(const std::string& language, const MemorySource& query, int forms) {
  // The newest ticket makes the older ones stale. If 5 and 6 are asked for while 4 is running, 4
  // finishes but its answer is dropped, 5 is skipped when its turn comes, and only 6 is signalled.
  const int ticket = ++latest_ticket_;
  OnWorker(*lookups_, [this, ticket, language, query, forms] {
    if (ticket != latest_ticket_) return;  // a later one was asked for
    Guarded(*lookups_, [&](TranslationMemory& memory) {
      std::vector<Suggestion> found =
          memory.Lookup(language, query, forms, TranslationMemory::kMaxSuggestions, kLeastScore);
      QMetaObject::invokeMethod(
          this,
          [this, ticket, found = std::move(found)] {
            // Tested a second time because a newer lookup, or DropLookups, may have come while
            // this one was searching.
            if (ticket == latest_ticket_) emit Suggested(ticket, found);
          },
          Qt::QueuedConnection);
    });
  });
  return ticket;
}

// Uses up a number that no lookup carries: with ticket 7 outstanding the counter becomes 8, so 7
// is stale and the next lookup gets 9.
void MemoryService::DropLookups() { ++latest_ticket_; }

void MemoryService::Seed(const std::string& language) {
  // The language is recorded when seeding is asked for, not when it ends, so a failed seeding is
  // not tried again in this session. The insertion comes last so that a call refused by the
  // earlier tests records nothing.
  if (!config_.seed || language.empty() || !seeded_.insert(language).second) return;
  OnWorker(*writes_, [this, language] {
    Guarded(*writes_, [&](TranslationMemory& memory) {
      // stopping_ is passed by address so that its change can be seen during the run. The progress
      // function is called from this job, so it queues its signal to the service's thread.
      const SeedReport report = memory.Seed(
          config_.locale_root, language,
          [this](int done, int files) {
            QMetaObject::invokeMethod(
                this, [this, done, files] { emit SeedProgress(done, files); },
                Qt::QueuedConnection);
          },
          &stopping_);
      // With no catalogs there is no progress to count, and 0 of 0 still meets the rule that done
      // equals files at the end.
      if (report.files == 0)
        QMetaObject::invokeMethod(
            this, [this] { emit SeedProgress(0, 0); }, Qt::QueuedConnection);
      if (report.damaged > 0)
        Say(tr("Damaged compiled catalogs skipped by the translation memory: %1")
                .arg(report.damaged));
    });
  });
}

void MemoryService::AddSaved(const std::string& path, const std::string& language) {
  if (language.empty()) return;
  // Path and language are copied because the job outlives this call; the date is taken when the
  // job runs.
  OnWorker(*writes_, [this, path, language] {
    Guarded(*writes_,
            [&](TranslationMemory& memory) { memory.AddYours(path, language, TodayForMemory()); });
  });
}

void MemoryService::Export(const std::string& path) {
  // Queued on the writer, so that saves asked for before the export are dealt with first.
  OnWorker(*writes_, [this, path] {
    Guarded(*writes_, [&](TranslationMemory& memory) {
      const TmxReport report = ExportTmx(memory.store(), path);
      Say(tr("Translations exported to %1: %2")
              .arg(QString::fromStdString(path))
              .arg(report.units));
    });
  });
}

void MemoryService::Import(const std::string& path) {
  // Shares the writer with saves and seeding, which wait behind a long import while lookups go on
  // with their own store.
  OnWorker(*writes_, [this, path] {
    Guarded(*writes_, [&](TranslationMemory& memory) {
      const TmxReport report = ImportTmx(memory.store(), path);
      Say(tr("Translations imported from %1: %2")
              .arg(QString::fromStdString(path))
              .arg(report.units));
    });
  });
}

void MemoryService::WaitForWrites() {
  // Without this, the blocking call below would wait forever on a thread that has not been
  // started.
  StartThreads();
  // An empty job is enough, as the writer takes its jobs in order and reaches this one after the
  // earlier ones. It must not be called on the writer's own thread, which would wait for itself.
  QMetaObject::invokeMethod(
      writes_->context, [] {}, Qt::BlockingQueuedConnection);
}
