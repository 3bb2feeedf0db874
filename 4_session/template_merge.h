#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "1_platform/file_error.h"

// Merging a catalog with a newer template by gettext's own msgmerge, run as a
// child process on temporary copies, so that a merger that fails or hangs
// never takes the editor or the catalog with it.

// The merger gave no result: it is not installed, could not be started,
// ended abnormally, failed or ran out of time. what() says which file the
// merge was of and why it failed, in msgmerge's own words where it gave some.
class MergeError : public FileError {
 public:
  MergeError(const std::string& catalog, const std::string& cause) : FileError(catalog, cause) {}
};

// What msgmerge made of a catalog and a template.
struct MergeRun {
  // The merged catalog, as msgmerge wrote it.
  std::string text;
  // msgmerge's own counts: entries it matched only roughly (now fuzzy), new
  // entries of the template it found nothing for, and entries of the catalog
  // the template no longer holds (obsolete, those obsolete before included);
  // -1 when it did not say.
  std::int32_t fuzzied = -1;
  std::int32_t missing = -1;
  std::int32_t obsolete = -1;
};

// How long a merge of a catalog and a template of these sizes may take, in
// milliseconds: ample for a machine of two cores, where gcc's 15,000 entries
// take some 3 s.
int MergeTimeLimitMs(std::size_t catalog_bytes, std::size_t template_bytes);

// Runs `msgmerge --previous` on a temporary copy of `catalog_text` (a whole
// PO file) and the template at `template_path`, with `--no-wrap` when
// `no_wrap`, and returns its output. `catalog_name` names the catalog in
// messages instead of the copy. Blocks until the merger ends or
// `time_limit_ms` passes. Throws MergeError when no merged catalog could be
// had.
MergeRun RunMsgmerge(const std::string& catalog_text, const std::string& catalog_name,
                     const std::string& template_path, bool no_wrap, int time_limit_ms);

// The counts in msgmerge's closing line ("..., fuzzied 3, missing 1,
// obsolete 2."), in `output`, its standard error with --verbose; -1 each when
// it has none.
MergeRun ParseMergeCounts(std::string_view output);

// True when `text` (a whole PO file) holds a line of a value (a keyword line
// or a quoted continuation, obsolete ones included) longer than 79 columns:
// the file does not wrap its values, and msgmerge must not wrap those it
// writes either. Columns count characters; `utf8` says that the text's
// charset is UTF-8, whose continuation bytes take none.
bool HasUnwrappedValues(std::string_view text, bool utf8);
