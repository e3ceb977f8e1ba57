// Pairs of benchmarks whose time ratio the run prints at its end: a measured path and the
// reference it is held against, matched by the arguments after the name ("repaint/dpi:144"
// against "reference_cached/dpi:144").
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

struct RatioPair {
  std::string measured;
  std::string reference;
  std::string target;  // what the ratio should stay at or under, as text; empty when none
};

// Adds a pair to the summary; called from static registrations beside the benchmarks.
bool register_ratio(RatioPair pair);

// Prints the usual console table and remembers each benchmark's CPU time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // The ratios of every registered pair whose two sides both ran.
  void print_summary() const;

 private:
  std::map<std::string, double> seconds_per_iteration_;
};

}  // namespace bench
