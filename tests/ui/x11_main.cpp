#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <QApplication>
#include <cstdio>

// The window tests that need a real X server: keys sent by xdotool as a
// keyboard sends them, and the layout as a real display shows it. Run under
// Xvfb (xvfb-run -a), with or without a window manager.
int main(int argc, char** argv) {
  IsolateHome();
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "no X display: run this under xvfb-run -a\n");
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
