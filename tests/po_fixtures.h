#pragma once

#include <memory>
#include <string>

#include "3_catalog/catalog.h"
#include "3_catalog/pot_mod.h"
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

// The header entry of a UTF-8 catalog, then an entry with a comment that the
// window tests of browsing and of the File commands both start with.
inline const std::string kUtf8Header =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
inline const std::string kOpenEntry =
    "\n"
    "#: src/open.c:10\n"
    "#. menu item\n"
    "msgid \"Open\"\n"
    "msgstr \"Ouvrir\"\n";

// A second catalog, to tell which one is in force after a failed Open.
inline const std::string kOther =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\n"
    "#: other.c:1\n"
    "msgid \"Other\"\n"
    "msgstr \"Autre\"\n";
