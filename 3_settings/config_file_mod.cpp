#include "3_settings/config_file_mod.h"

#include "1_platform/ascii_text.h"
#include "1_platform/text_file_service.h"

namespace ConfigFileMod {

void CreateConfig(const std::string& path, const TranslatorSettings& settings) {
  FileSystemObject fso;
  WritableFile file = fso.createtextfile(path);
  file.writeline("# Translation configuration File");
  file.writeline("Name=" + settings.CfgName);
  file.writeline("EMail=" + settings.CfgEMail);
  file.writeline("Language=" + settings.CfgLanguage);
  file.writeline("Team Mail=" + settings.CfgTeamMail);
  file.writeline("Mime Type=" + settings.CfgMimeType);
  file.writeline("Content Type=" + settings.CfgContentType);
  file.writeline("Content Encoding=" + settings.CfgContentEncoding);
  file.writeline("Charset=" + settings.CfgCharset);
  file.writeline("Right To Left=" + settings.CfgRightToLeft);
  file.Close();
}

void SaveConfig(const std::string& path, const TranslatorSettings& settings) {
  // The old file is replaced in one step rather than deleted first, so a
  // failed write never leaves the translator without a settings file; a file
  // that could not be deleted is still refused.
  FileSystemObject fso;
  if (fso.isreadonly(path)) throw FileError(path, "the file is read-only");
  CreateConfig(path, settings);
}

std::string GetConfig(const std::string& key, const std::string& path) {
  const std::string wanted = AsciiText::AsciiUpper(key);
  try {
    FileSystemObject fso;
    SequentialFile file = fso.opentextfile(path);
    while (!file.AtEndOfStream()) {
      const std::string line = file.readline();
      const std::string_view trimmed = AsciiText::TrimSpaces(line);
      if (!trimmed.empty() && trimmed.front() == '#') continue;
      const std::size_t equals = trimmed.find('=');
      if (equals == std::string_view::npos) continue;
      if (AsciiText::AsciiUpper(AsciiText::TrimSpaces(trimmed.substr(0, equals))) == wanted)
        return std::string(trimmed.substr(equals + 1));
    }
  } catch (const FileError&) {
    // An unreadable settings file reads as one without the key.
  }
  return std::string();
}

}  // namespace ConfigFileMod
