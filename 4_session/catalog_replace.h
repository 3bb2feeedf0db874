#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "3_catalog/catalog.h"
#include "3_catalog/catalog_codec.h"
#include "4_session/text_pattern.h"

// Find and replace over a whole catalog with a TextPattern. Replacing works on
// translations only, every form of a plural entry included; msgids are never
// changed.

// One translation Replace All would change, and what it would become.
struct PlannedReplacement {
  std::int32_t slot = -1;
  int form = -1;      // -1 for an entry that is not plural
  std::string bytes;  // the new translation in the catalog's charset
};

struct ReplacePlan {
  int matches = 0;    // matches in the translations to change
  int entries = 0;    // entries to change
  int read_only = 0;  // entries with a match that saving keeps as they stand
  // Entries with a match left alone because the charset cannot hold the
  // result, or because their bytes did not decode and replacing would
  // overwrite those bytes for good.
  int unwritable = 0;
  std::vector<PlannedReplacement> changes;
};

// What replacing every match of `pattern` by `replacement` in the
// translations of `catalog`, shown in `codec`, would change; nothing is
// changed. Linear in the size of the translations.
ReplacePlan PlanReplaceAll(const Catalog& catalog, const CatalogCodec& codec,
                           const TextPattern& pattern, const QString& replacement);

// The first listed entry after `from` whose msgid (or msgid_plural), any
// translation form, reference lines or last comment line holds a match of
// `pattern`, going round and ending with `from` itself; -1 when none.
std::int32_t FindMatching(const Catalog& catalog, const CatalogCodec& codec,
                          const TextPattern& pattern, std::int32_t from);
// The form of plural entry `slot` to show for a match: the first form whose
// translation holds one; -1 when none does or the entry is not plural.
int FormMatching(const Catalog& catalog, const CatalogCodec& codec, const TextPattern& pattern,
                 std::int32_t slot);
