#pragma once

#include <cstdint>
#include <string>

#include "4_session/editing_session.h"
#include "4_session/merge_keeping.h"
#include "4_session/template_merge.h"

// Updating the catalog in force from a newer template: gettext's msgmerge
// makes the merge, and the catalog's own text is kept wherever the merge
// left an entry as it was.

// What an update did to the catalog.
struct UpdateCounts {
  std::int32_t added = 0;     // entries new in the template, untranslated
  std::int32_t fuzzy = 0;     // entries whose source changed, now fuzzy
  std::int32_t obsolete = 0;  // entries the template no longer holds
};

// Merges the session's catalog, as Save would write it now (stored but
// unsaved translations and fuzzy flags included), with the template at
// `template_path` (a POT or any PO file), and puts the result in force as
// EditingSession::Adopt does: unsaved, the file on disk unchanged. The
// merge's text takes the file's line ends, and values stay unwrapped when
// the file leaves long values unwrapped. `time_limit_ms` < 0 takes
// MergeTimeLimitMs. Throws FileError when the catalog cannot be composed,
// MergeError when msgmerge gives no result, and what ReadPo throws for a
// result that cannot be read; the catalog in force then stays as it was.
UpdateCounts UpdateFromTemplate(EditingSession& session, const std::string& template_path,
                                int time_limit_ms = -1);
