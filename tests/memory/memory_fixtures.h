#pragma once

#include <functional>
#include <memory>
#include <string>

#include "4_memory/memory_store.h"
#include "tests/test_support.h"

// The header entry of a test catalog in `charset` with two plural forms.
std::string PoHeader(const std::string& charset = "UTF-8",
                     const std::string& plural_forms = "nplurals=2; plural=(n != 1);");

// Compiles the PO text `po` with gettext's msgfmt into `path` (a .mo file,
// big-endian when `big_endian`); fails the test when msgfmt fails.
void CompileMo(const std::string& po, const std::string& path, bool big_endian = false);

// A unit of the translator's own work.
MemoryUnit YoursUnit(const std::string& language, const std::string& msgid,
                     const std::string& translation, const std::string& file = "/w/a-fr.po",
                     const std::string& date = "2026-12-20");
// A unit of a system catalog.
MemoryUnit SystemUnit(const std::string& language, const std::string& msgid,
                      const std::string& translation, const std::string& domain = "coreutils");
