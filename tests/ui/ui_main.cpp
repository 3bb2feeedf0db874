#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <QApplication>

#include "5_ui/suggest_panel.h"

#include "1_platform/process_setup.h"
#include "5_ui/desktop_start.h"

int main(int argc, char** argv) {
  IsolateHome();
  // The windows' memory lives in the test's own home; only the tests of
  // seeding read compiled catalogs, from folders of their own.
  WindowMemoryConfig().seed = false;
  WindowMemoryConfig().server_url.clear();
  PrepareProcess();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
