#pragma once

#include <memory>
#include <string>

#include "4_memory/memory_store.h"

// The local memory's database: $XDG_DATA_HOME/translate/memory.sqlite when
// XDG_DATA_HOME names an absolute folder, else
// $HOME/.local/share/translate/memory.sqlite.
std::string DefaultMemoryPath();

// The team server's libpq connection string, from the environment variable
// TRANSLATE_MEMORY_URL; "" when it is unset or empty.
std::string MemoryServerUrl();
