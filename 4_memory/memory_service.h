#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "4_memory/memory_store.h"
#include "4_memory/translation_memory.h"

class QThread;

// Where the memory lives and what it reads.
struct MemoryConfig {
  std::string database_path;  // the local database (DefaultMemoryPath())
  std::string locale_root = "/usr/share/locale";
  std::string server_url;  // a team's server; "" for the local memory alone
  bool seed = true;        // read the machine's compiled catalogs
};

// The memory for a window: every call returns at once and the work runs on
// two threads of its own, one for lookups and one for writing (seeding, the
// translator's saves, import and export), so that neither the window nor a
// lookup waits for a write. Answers come back as signals on the thread that
// made the object. A memory that fails is turned off or falls back, with a
// Status message; it never throws into the window.
class MemoryService : public QObject {
  Q_OBJECT

 public:
  // When the two threads start: at once, or at the first Start(), for a
  // window whose first sight should not wait for the memory to open; the
  // work asked for meanwhile waits for them, and nothing of it is lost.
  enum class Begin { kAtOnce, kAtStart };

  explicit MemoryService(MemoryConfig config, QObject* parent = nullptr,
                         Begin begin = Begin::kAtOnce);
  ~MemoryService() override;

  // Starts the threads when they wait for it; otherwise nothing. OpenStore,
  // WaitForWrites and the destructor start them too.
  void Start() { StartThreads(); }

  // The least score a suggestion needs to be offered to the translator.
  static constexpr int kLeastScore = 40;

  // Asks for the suggestions for `query` in `language` (a plural entry
  // with `forms` forms). Returns the ticket its Suggested signal will carry.
  // A lookup asked for earlier and not yet begun is dropped, and the answer
  // of one begun earlier is never signalled.
  // Suggestions scoring below kLeastScore are left out.
  int Lookup(const std::string& language, const MemorySource& query, int forms);
  // Drops every lookup asked for so far: no Suggested signal comes for them.
  void DropLookups();

  // Seeds the memory from the machine's compiled catalogs in `language`,
  // once per language and session; SeedProgress says how far it is.
  void Seed(const std::string& language);
  // Adds the translator's work in the catalog just saved at `path`.
  void AddSaved(const std::string& path, const std::string& language);
  // TMX export and import; Status says how it went.
  void Export(const std::string& path);
  void Import(const std::string& path);

  // Opens a store of its own for another thread (as pre-translation uses):
  // the team's with the local one behind it, or the local one.
  std::unique_ptr<MemoryStore> OpenStore() const;
  // False once the memory has been turned off for the session.
  bool On() const { return !off_; }
  // Waits until every write asked for so far is done (for tests and quit).
  void WaitForWrites();

 signals:
  void Suggested(int ticket, const std::vector<Suggestion>& suggestions);
  // `done` of `files` compiled catalogs read; done == files at the end.
  void SeedProgress(int done, int files);
  void Status(const QString& message);

 private:
  struct Worker;
  void StartThreads() const;
  void OnWorker(Worker& worker, std::function<void()> job);
  void Say(const QString& message);
  // Runs `job` on `memory`, turning failures into messages.
  void Guarded(Worker& worker, const std::function<void(TranslationMemory&)>& job);

  MemoryConfig config_;
  std::unique_ptr<Worker> lookups_;
  std::unique_ptr<Worker> writes_;
  std::atomic<int> latest_ticket_ = 0;
  std::atomic<bool> off_ = false;
  std::atomic<bool> stopping_ = false;
  std::set<std::string> seeded_;
  std::promise<void> opened_;
  std::shared_future<void> opened_future_;
  mutable std::once_flag started_;
  QString last_status_;
};
