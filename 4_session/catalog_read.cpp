#include "4_session/catalog_read.h"

#include <exception>

#include "1_platform/text_file_service.h"
#include "3_catalog/pot_mod.h"

CatalogRead::Result CatalogRead::ReadNow(const std::string& path) {
  Result read{std::make_unique<Catalog>(), std::nullopt, EntryStates()};
  PotMod::LoadPo(path, *read.catalog);
  read.catalog->PoPath = path;
  read.stamp = FileStamp::Of(path, read.catalog->PoText);
  read.states = EntryStates(*read.catalog);
  return read;
}

CatalogRead::CatalogRead(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  reader_ = std::thread([this] {
    try {
      // A folder, a pipe or a device is left to Open, which says what it is;
      // a pipe would also block this thread.
      if (FileSystemObject().WhyNotAFile(path_) != FileFault::kUnknown) return;
      result_ = ReadNow(path_);
    } catch (const std::exception&) {
      // Open reads the file again and reports why it failed.
    }
  });
}

CatalogRead::~CatalogRead() {
  if (reader_.joinable()) reader_.join();
}

std::optional<CatalogRead::Result> CatalogRead::Take() {
  if (reader_.joinable()) reader_.join();
  std::optional<Result> taken = std::move(result_);
  result_.reset();
  return taken;
}
