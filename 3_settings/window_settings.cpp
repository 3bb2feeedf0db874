/*
 * Builds the main window's start-up settings from one file, the Charset value serving both as a
 * result and as the key to decoding the caption.
 */
#include "3_settings/window_settings.h"

#include "3_settings/config_file_mod.h"
#include "3_settings/setting_codec.h"
#include "3_settings/translator_settings.h"

WindowSettings ReadWindowSettings(const std::string& path) {
  WindowSettings settings;
  settings.charset = ConfigFileMod::GetConfig("Charset", path);
  // Made before the caption, since both of its parts are decoded with it.
  const SettingCodec codec(settings.charset);
  settings.caption = codec.Decode(ConfigFileMod::GetConfig("Language", path)).text + "(" +
                     codec.Decode(settings.charset).text + ")";
  settings.right_to_left = IsRightToLeft(ConfigFileMod::GetConfig("Right To Left", path));
  return settings;
}
