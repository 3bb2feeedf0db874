#include "tests/ui/ui_harness.h"
