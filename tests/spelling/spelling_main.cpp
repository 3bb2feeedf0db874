#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <QCoreApplication>

#include "1_platform/process_setup.h"

int main(int argc, char** argv) {
  // Enchant writes the translator's word list under XDG_CONFIG_HOME.
  IsolateHome();
  PrepareProcess();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
