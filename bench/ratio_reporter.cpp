/*
 * Keeps seconds per iteration by benchmark name as runs are reported, then divides the paired
 * figures once all runs are in.
 */
#include "bench/ratio_reporter.h"

#include <cstdio>

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  // Dividing by the unit's multiplier gives seconds, so 5 ms is kept as 0.005 and differing units
  // compare.
  for (const Run& run : runs)
    if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
      seconds_[run.benchmark_name()] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\n%-34s %-22s %10s %8s\n", "measured", "baseline", "ratio", "target");
  for (const Ratio& ratio : ratios_) {
    const auto measured = seconds_.find(ratio.measured);
    const auto baseline = seconds_.find(ratio.baseline);
    // A pair with either name unrecorded, as when filtered out, prints no row and leaves all_met_
    // unchanged.
    if (measured == seconds_.end() || baseline == seconds_.end()) continue;
    const double value = measured->second / baseline->second;
    const bool met = value <= ratio.target;
    all_met_ = all_met_ && met;
    std::printf("%-34s %-22s %10.2f %7s%g %s\n", ratio.measured.c_str(), ratio.baseline.c_str(),
                value, "<= ", ratio.target, met ? "met" : "MISSED");
  }
}
