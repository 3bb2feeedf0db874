#pragma once

#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "catalog/pot_mod.h"
#include "tests/catalogs/test_catalogs.h"
#include "tests/test_support.h"

// Reads `bytes` through a real file, as the Open command does.
inline std::unique_ptr<Catalog> LoadText(const TempDir& dir, const std::string& bytes,
                                         const std::string& name = "in.po") {
  auto catalog = std::make_unique<Catalog>();
  WriteBytes(dir.File(name), bytes);
  PotMod::LoadPo(dir.File(name), *catalog);
  catalog->PoPath = dir.File(name);
  return catalog;
}
