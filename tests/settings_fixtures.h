#pragma once

#include <string>

// The settings file exactly as the defaults are written: ten CR LF lines.
inline const std::string kDefaultSettingsFile =
    "# Translation configuration File\r\nName=UnKnown\r\nEMail=UnKnown\r\nLanguage=UnKnown\r\n"
    "Team Mail=UnKnown\r\nMime Type=1.0\r\nContent Type=text/plain\r\nContent Encoding=8bit\r\n"
    "Charset=CP1256\r\nRight To Left=True\r\n";
