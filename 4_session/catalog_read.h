#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "1_platform/file_stamp.h"
#include "3_catalog/catalog.h"
#include "4_session/entry_state.h"

// A catalog file read on a thread of its own, so that its reading overlaps
// other work (the window being built at start-up); EditingSession::Open then
// puts it in force instead of reading the file again.
class CatalogRead {
 public:
  // What a reading that succeeded gives: the catalog as PotMod::LoadPo read
  // it, PoPath set, the file's stamp for that text, and the states of the
  // catalog's entries, so that they too are read beside other work.
  struct Result {
    std::unique_ptr<Catalog> catalog;
    std::optional<FileStamp> stamp;
    EntryStates states;
  };

  // Reads the file at `path` here and now: PotMod::LoadPo into a new
  // catalog, then its stamp and its entries' states. Throws whatever LoadPo
  // throws.
  static Result ReadNow(const std::string& path);

  // Starts reading the regular file at `path` at once; an empty path reads
  // nothing.
  explicit CatalogRead(std::string path);
  // Waits for the reading to end.
  ~CatalogRead();
  CatalogRead(const CatalogRead&) = delete;
  CatalogRead& operator=(const CatalogRead&) = delete;

  // The path given.
  const std::string& path() const { return path_; }

  // Waits for the reading and hands over what it gave, once; empty when
  // nothing was read: no path, no regular file there, a file that could not
  // be read as a catalog, or taken before. Whoever gets nothing reads the
  // file as usual and reports as usual.
  std::optional<Result> Take();

 private:
  std::string path_;
  std::optional<Result> result_;
  std::thread reader_;
};
