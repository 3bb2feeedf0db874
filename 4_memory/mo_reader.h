#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "4_memory/memory_unit.h"

// A compiled gettext catalog (.mo) as read: its messages decoded from the
// charset its header declares into UTF-8.
struct MoCatalog {
  std::string charset;  // as the header declares it; "" when it names none
  int nplurals = 0;     // from the header's Plural-Forms; 0 when it gives none
  // Every message but the header, in file order. A message without plural
  // forms has one form.
  struct Message {
    MemorySource source;
    std::vector<std::string> forms;
  };
  std::vector<Message> messages;
};

// Reads the .mo bytes `bytes`, in either byte order. `path` only names the
// file in failures. Throws MemoryFormatError when the bytes are not a .mo
// file of a known revision, when a table or string lies outside the file or
// is not ended by a NUL, or when the charset cannot be converted.
MoCatalog ReadMo(std::string_view bytes, const std::string& path);
