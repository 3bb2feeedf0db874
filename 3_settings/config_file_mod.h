#pragma once

#include <string>

#include "3_settings/translator_settings.h"

// The settings file: ten CR LF lines, a comment and then one "Key=value" line
// for each of the nine settings, in a fixed order. The program always passes
// the relative name "Trans.cfg", so the file lives in the working directory.
namespace ConfigFileMod {

// The name every caller passes.
inline constexpr const char* kConfigFileName = "Trans.cfg";

// Writes the ten lines for `settings` to `path`, replacing the file in one
// step. Throws FileError when the file is read-only or cannot be written; the
// old file is then left whole.
void CreateConfig(const std::string& path, const TranslatorSettings& settings);

// As CreateConfig, for a file that may already exist. Throws FileError when an
// existing file is read-only by its permission bits, and writes nothing then.
void SaveConfig(const std::string& path, const TranslatorSettings& settings);

// The value of the first line of `path` whose key matches `key`, or the empty
// text when none does or the file cannot be read. Lines are trimmed of spaces;
// lines beginning "#" and lines without "=" are skipped; the key is the text
// before the first "=", trimmed, and matches `key` ignoring letter case (`key`
// itself is not trimmed); the value is everything after that "=".
std::string GetConfig(const std::string& key, const std::string& path);

}  // namespace ConfigFileMod
