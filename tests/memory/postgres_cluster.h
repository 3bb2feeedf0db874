#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/test_support.h"

// A throwaway PostgreSQL server of the tests' own: a cluster made by initdb
// in a temporary folder, listening on a Unix socket there and nowhere else,
// stopped and removed with the object. When the tests run as root, the
// server runs as the ordinary user "nobody", since initdb refuses root.
class PostgresCluster {
 public:
  // Starts a new cluster; `why_not` says why when it cannot (no PostgreSQL
  // installed), and the object is then not running().
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  bool running() const { return running_; }
  const std::string& why_not() const { return why_not_; }

  // The connection string of a new, empty database of the cluster.
  std::string NewDatabase();
  // The connection string of database `name` as user `user`.
  std::string Url(const std::string& name, const std::string& user = "postgres") const;
  // The server's main process id.
  long ServerPid() const;
  // Ends the server at once, as a crash would.
  void Kill();

  // The one cluster the tests share, started on first use; nullptr when no
  // PostgreSQL is installed.
  static PostgresCluster* Shared();

 private:
  bool Run(const std::vector<std::string>& argv, std::string* output = nullptr);

  TempDir dir_;
  std::string bin_;
  std::string data_;
  bool running_ = false;
  std::string why_not_;
  int databases_ = 0;
};

class PostgresClusterEnvironment : public ::testing::Environment {
 public:
  void TearDown() override;
};

// Skips the test when no PostgreSQL is installed; yields the shared cluster.
#define SHARED_POSTGRES_OR_SKIP(cluster)                \
  PostgresCluster* cluster = PostgresCluster::Shared(); \
  if (!cluster) GTEST_SKIP() << "no PostgreSQL server is installed here"
