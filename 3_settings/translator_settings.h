#pragma once

#include <string>

// The translator's personal information and the target language's settings,
// as held in memory. Values are kept exactly as entered: no trimming, no check.
struct TranslatorSettings {
  std::string CfgName = "UnKnown";
  std::string CfgEMail = "UnKnown";
  std::string CfgLanguage = "UnKnown";
  std::string CfgTeamMail = "UnKnown";
  std::string CfgMimeType = "1.0";
  std::string CfgContentType = "text/plain";
  std::string CfgContentEncoding = "8bit";
  std::string CfgCharset = "CP1256";
  // A text, not a flag: see IsRightToLeft.
  std::string CfgRightToLeft = "True";
};

// True when a "Right To Left" value means on: its upper-case form is exactly
// "TRUE". Any other text, the empty one included, means off.
bool IsRightToLeft(const std::string& value);
