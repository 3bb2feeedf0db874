#pragma once

#include <string_view>
#include <vector>

#include "2_po_format/po_layout.h"
#include "4_session/merge_keeping.h"

// The entries of `text`, whose one reading is `layout`, as the merge
// compares them (see MergeFields): every record that holds a keyword, the
// header and obsolete entries included, in file order.
std::vector<MergeFields> MergeFieldsOf(std::string_view text, const PoLayout& layout);

// The one reading of `text` (see ScanPo), for a text that no catalog holds.
// Throws what ScanPo throws.
PoLayout ReadLayout(std::string_view text, const std::string& path);
