#pragma once

#include <string>

// Catalogs to measure with, written into a fresh folder that is removed when
// the program ends.

// About 400 KB: 2001 entries with comments, references, a two-line msgid and
// a two-line translation each. `entries` makes it shorter or longer.
std::string GeneratedCatalog(int entries = 2001);

// A real catalog: the largest Arabic one among the system's compiled catalogs,
// turned back into a PO file with a reference line before each entry. Empty
// when the system has none or gettext's msgunfmt is missing.
std::string RealCatalog();

// Writes `text` to `name` in the folder; returns the full path.
std::string WriteBenchFile(const std::string& name, const std::string& text);
