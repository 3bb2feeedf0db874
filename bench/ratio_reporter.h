#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints the usual table, then each measured figure beside its baseline from
// the same run as a ratio, because absolute times on shared machines drift.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Ratio {
    std::string measured;  // benchmark name
    std::string baseline;  // benchmark name
    double target;         // the ratio must stay at or under this
  };

  // Plain text, so that the table reads the same in a log as on a terminal.
  explicit RatioReporter(std::vector<Ratio> ratios)
      : ConsoleReporter(OO_Tabular), ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // False when a ratio missed its target; valid after Finalize.
  bool all_met() const { return all_met_; }

 private:
  std::vector<Ratio> ratios_;
  std::map<std::string, double> seconds_;  // real time per iteration
  bool all_met_ = true;
};
