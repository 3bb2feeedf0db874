#include <gtest/gtest.h>

#include "platform/process_setup.h"

int main(int argc, char** argv) {
  PrepareProcess();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
