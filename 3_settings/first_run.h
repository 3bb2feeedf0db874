#pragma once

#include <string>

// Makes sure the settings file at `path` exists, creating it empty when it is
// missing, and returns true when this is a first run: the file is new or
// empty. A file that cannot be made or examined (a read-only working folder,
// say) counts as new, so such a start asks for the settings each time.
bool PrepareFirstRun(const std::string& path);
