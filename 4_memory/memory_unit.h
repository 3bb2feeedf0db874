#pragma once

#include <string>
#include <vector>

// What a translation in the memory translates: texts as gettext reads them
// (escapes decoded, pieces joined), in UTF-8.
struct MemorySource {
  std::string context;  // msgctxt; empty when none
  std::string msgid;
  std::string msgid_plural;  // empty for an entry without plural forms

  bool operator==(const MemorySource&) const = default;
};

// Where a translation came from.
struct MemoryOrigin {
  enum class Kind { kSystem = 0, kYours = 1, kImported = 2 };
  Kind kind = Kind::kSystem;
  // The text domain: the compiled catalog's name less ".mo", or the file
  // name of the translator's own catalog.
  std::string domain;
  // The file it was read from: the .mo, the translator's catalog or the TMX
  // file, as a full path. With kind, it tells one origin of a source from
  // another.
  std::string file;
  // For the translator's own work, the day of the save ("2026-12-20").
  std::string date;

  // What the translator is shown: "coreutils (system)", "yours: gimp-ar.po,
  // 2026-12-20", "imported: team.tmx".
  std::string Text() const;

  bool operator==(const MemoryOrigin&) const = default;
};

// One translation of one source into one language.
struct MemoryUnit {
  std::string language;  // a locale name ("fr", "pt_BR")
  MemorySource source;
  std::vector<std::string> forms;  // the msgstr, or one text per plural form
  MemoryOrigin origin;
};
