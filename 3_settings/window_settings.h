#pragma once

#include <QString>
#include <string>

// The three settings the main window is set up with at start-up: they caption
// the translation box, give catalogs without a usable charset of their own a
// charset, and set the translation's direction. Read once; settings saved
// later reach the window at the next start.
struct WindowSettings {
  // The caption above the translation box: the Language value, "(", the
  // Charset value and ")", run together, each decoded as the settings dialog
  // reads it.
  QString caption;
  // The Charset value's bytes.
  std::string charset;
  // The Right To Left value, as IsRightToLeft reads it.
  bool right_to_left = false;
};

// Reads the Language, Charset and Right To Left values of the settings file at
// `path` with ConfigFileMod::GetConfig. A missing value is the empty text, and
// a file that cannot be read gives all three empty.
WindowSettings ReadWindowSettings(const std::string& path);
