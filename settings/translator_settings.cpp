/*
 * Only "true", in any mix of ASCII case, counts as true.
 */
#include "settings/translator_settings.h"

#include "platform/ascii_text.h"

bool IsRightToLeft(const std::string& value) { return AsciiText::AsciiUpper(value) == "TRUE"; }
