#pragma once

#include <string>

// GeneratedCatalog(), the synthetic catalog, comes from the test generator.
#include "tests/catalogs/test_catalogs.h"

// Catalogs to measure with, written into a fresh folder that is removed when
// the program ends.

// A real catalog: the largest Arabic one among the system's compiled catalogs,
// turned back into a PO file with a reference line before each entry. Empty
// when the system has none or gettext's msgunfmt is missing.
std::string RealCatalog();

// Writes `text` to `name` in the folder; returns the full path.
std::string WriteBenchFile(const std::string& name, const std::string& text);
