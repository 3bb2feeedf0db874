/*
 * Gives the process its own home and setup before GoogleTest runs.
 */
#include <gtest/gtest.h>

#include "tests/test_support.h"

#include "1_platform/process_setup.h"

int main(int argc, char** argv) {
  IsolateHome();
  PrepareProcess();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
