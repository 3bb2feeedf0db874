#include "3_settings/header_settings.h"

#include "3_settings/config_file_mod.h"
#include "3_settings/setting_codec.h"

HeaderSettings ReadHeaderSettings(const std::string& path) {
  const SettingCodec codec = SettingCodec::ForFile(path);
  auto read = [&](const char* key) {
    // "Name= Ahmad" is written "Ahmad" into the header.
    const QString text = codec.Decode(ConfigFileMod::GetConfig(key, path)).text.trimmed();
    return text == QLatin1String("UnKnown") ? QString() : text;
  };
  HeaderSettings settings;
  settings.name = read("Name");
  settings.email = read("EMail");
  settings.language = read("Language");
  settings.team_mail = read("Team Mail");
  settings.mime_version = read("Mime Type");
  settings.content_type = read("Content Type");
  settings.content_encoding = read("Content Encoding");
  settings.charset = read("Charset");
  return settings;
}
