#pragma once

#include <cstdint>
#include <string>

#include "4_memory/memory_store.h"

// Exchange of the memory in TMX 1.4b, the format translation tools share.
// Each translation is one <tu>: a <tuv> in the source language ("en") with
// the msgid, and one in the translation's language with its text. Properties
// of our own ("x-context", "x-msgid-plural", "x-form-1", ..., "x-origin",
// "x-domain", "x-file", "x-date") carry what TMX has no place for, so that an
// exported memory imports as it was.

struct TmxReport {
  std::int64_t units = 0;    // translations written or read
  std::int64_t skipped = 0;  // left out: texts XML cannot hold, or <tu>s
                             // without a source and a translation
};

// Writes every translation of `store` to `path` (replacing it in one step).
// Throws MemoryFormatError when the file cannot be written.
TmxReport ExportTmx(MemoryStore& store, const std::string& path);

// Reads the TMX file at `path` into `store`, each translation with the
// origin its properties give, or else as imported from `path`. Languages are
// read as locale names ("pt-BR" as "pt_BR"); a <tuv> in an unknown language
// is skipped. Throws MemoryFormatError, saying where, when the file is not
// well-formed XML or not TMX; nothing is then added.
TmxReport ImportTmx(MemoryStore& store, const std::string& path);
