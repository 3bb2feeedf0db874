#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <QApplication>

#include <cstdio>
#include "5_ui/suggest_panel.h"

// The window tests that need a real X server: keys sent by xdotool as a
// keyboard sends them, and the layout as a real display shows it. Run under
// Xvfb (xvfb-run -a), with or without a window manager.
int main(int argc, char** argv) {
  IsolateHome();
  // The windows' memory lives in the test's own home; only the tests of
  // seeding read compiled catalogs, from folders of their own.
  WindowMemoryConfig().seed = false;
  WindowMemoryConfig().server_url.clear();
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "no X display: run this under xvfb-run -a\n");
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
