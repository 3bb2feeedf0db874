#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "5_ui/form1.h"
#include "5_ui/message_box.h"

// Starts the main window as the window benchmarks drive it, offscreen and
// shown, with HOME and XDG_*_HOME in a folder of its own (IsolateBenchHome):
// the settings of an Arabic translator working in UTF-8, in the
// benchmark folder, which becomes the working folder; every file chooser
// answered by `choose` and every message box by `answer`.
std::unique_ptr<Form1> StartBenchEditor(std::function<QString()> choose, MsgAnswer answer);
