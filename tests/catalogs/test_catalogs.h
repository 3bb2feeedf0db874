#pragma once

#include <string>
#include <string_view>

// The catalogs that tests, benchmarks and scripts work on, made in one place.
// `make_catalog` prints them for the scripts.

// About 400 KB at the default size: `entries` entries after a UTF-8 header,
// each with a reference, a c-format flag, a two-line msgid and a two-line
// translation.
std::string GeneratedCatalog(int entries = 2001);

// A catalog shaped like a big real one, about 150 bytes an entry: a UTF-8
// header with a plural rule of two forms, then `entries` entries with
// references, and among them translator comments, extracted comments,
// c-format and fuzzy flags, contexts, plural entries (every tenth) and
// untranslated ones (every seventh).
std::string LargeCatalog(int entries = 100000);

// A header without a charset and `entries` plain entries, entry i with a
// reference, msgid "id i" and the translation "old i", lines ending in `eol`.
std::string ManyEntries(int entries, std::string_view eol = "\n");

// `po` with a line "#: SOURCE:N" before the first keyword line of every entry
// but the header, N counting from 0, so that the editor lists each entry (it
// lists only entries with a reference). Entries that already have one get
// another. Line ends are kept as they are.
std::string WithReferences(std::string_view po, std::string_view source);
