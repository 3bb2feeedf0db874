#include "settings/translator_settings.h"

#include "check/msg_mod.h"

bool IsRightToLeft(const std::string& value) { return MsgMod::AsciiUpper(value) == "TRUE"; }
