#pragma once

#include <QString>
#include <string>

// The settings Update Header writes into a catalog's header, as text trimmed
// of white space. A value that is empty or still the default "UnKnown" is
// unset: it is held as the empty text, and its field is left as it stands.
struct HeaderSettings {
  QString name;              // "Name"
  QString email;             // "EMail"
  QString language;          // "Language"
  QString team_mail;         // "Team Mail"
  QString mime_version;      // "Mime Type"
  QString content_type;      // "Content Type"
  QString content_encoding;  // "Content Encoding"
  QString charset;           // "Charset"
};

// The eight values of the settings file at `path`, read with GetConfig when
// called and decoded as the settings dialog shows them (SettingCodec). An
// unreadable file gives every value unset. Never throws.
HeaderSettings ReadHeaderSettings(const std::string& path);
