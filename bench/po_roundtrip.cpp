// po_roundtrip IN OUT: reads a catalog and saves it again, for timing whole
// processes against other tools.
#include <cstdio>
#include <exception>
#include <memory>

#include "3_catalog/catalog.h"
#include "3_catalog/pot_mod.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: po_roundtrip IN OUT\n");
    return 2;
  }
  try {
    auto catalog = std::make_unique<Catalog>();
    PotMod::LoadPo(argv[1], *catalog);
    PotMod::SavePo(argv[2], *catalog);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "po_roundtrip: %s\n", e.what());
    return 1;
  }
  return 0;
}
