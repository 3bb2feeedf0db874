/*
 * Reads a right-to-left text as on or off by folding its case first, so "true" is on and "1" is
 * off.
 */
#include "3_settings/translator_settings.h"

#include "1_platform/ascii_text.h"

bool IsRightToLeft(const std::string& value) { return AsciiText::AsciiUpper(value) == "TRUE"; }
