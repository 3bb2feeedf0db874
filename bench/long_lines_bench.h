#pragma once

#include <map>
#include <string>

// The editor on catalogs of long lines, offscreen: File > Open until entry 0
// is shown, whatever the shape of the catalog, at 1, 10 and 100 MB, and a
// keystroke in a translation of 200 K and 2 M characters.

// Registers the benchmarks; they run after those registered before.
void RegisterLongLineBenchmarks();

// Prints each figure beside its goal. `ms` holds the benchmarks' times in
// milliseconds by name.
void PrintLongLineGoals(const std::map<std::string, double>& ms);

// Closes the editor these benchmarks used; call before the application ends.
void EndLongLineBenchmarks();
