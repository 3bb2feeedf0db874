#pragma once

#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "catalog/pot_mod.h"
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

// A catalog of `entries` plain entries, entry i translated as "old i", with
// `eol` as the line end.
inline std::string ManyEntries(int entries, const std::string& eol = "\n") {
  std::string text = "msgid \"\"" + eol + "msgstr \"\"" + eol;
  for (int i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    text += eol + "#: src/main.c:" + n + eol + "msgid \"id " + n + "\"" + eol + "msgstr \"old " +
            n + "\"" + eol;
  }
  return text;
}
