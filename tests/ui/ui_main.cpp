#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <QApplication>

#include "platform/process_setup.h"
#include "ui/desktop_start.h"

int main(int argc, char** argv) {
  IsolateHome();
  PrepareProcess();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
