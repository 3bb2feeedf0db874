#include <gtest/gtest.h>

#include "1_platform/process_setup.h"
#include "tests/memory/postgres_cluster.h"
#include "tests/test_support.h"

int main(int argc, char** argv) {
  IsolateHome();
  PrepareProcess();
  ::testing::InitGoogleTest(&argc, argv);
  // The shared server is started on first use and stopped when the tests end.
  ::testing::AddGlobalTestEnvironment(new PostgresClusterEnvironment);
  return RUN_ALL_TESTS();
}
