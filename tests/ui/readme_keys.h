#pragma once

#include <string>
#include <vector>

#include "tests/ui/ui_harness.h"

// The keys that the README's "Keyboard" table lists, in Qt's portable text
// ("Ctrl+Shift+S", "Alt+Down", "F7"), in the order they appear there.
std::vector<std::string> ReadmeKeys();

// Presses every key the README lists, in a window with a small catalog open,
// and checks that each one runs its command exactly once. Subclasses say how
// a key reaches the window: as a Qt key event, or from a real keyboard.
class ReadmeKeysTest : public UiTest {
 protected:
  void SetUp() override;

  // Sends `key` (portable text) to the active window and returns once the
  // window has handled it.
  virtual void Press(const std::string& key) = 0;

  // Checks that the README lists exactly the keys this test knows, then
  // presses each one and checks what it did.
  void CheckEveryKey();

  std::string catalog_path_;
  std::string other_path_;
  std::string template_path_;
  std::string dialog_seen_;
};
