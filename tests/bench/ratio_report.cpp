#include "ratio_report.h"

#include <cstdio>

namespace bench {
namespace {

std::vector<RatioPair>& pairs() {
  static std::vector<RatioPair> registered;
  return registered;
}

}  // namespace

bool register_ratio(RatioPair pair) {
  pairs().push_back(std::move(pair));
  return true;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // With repetitions only the median speaks for the benchmark; single runs have no
    // aggregate and speak for themselves.
    if (run.error_occurred || run.iterations == 0) continue;
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
    std::string name = run.run_name.str();
    if (run.run_type == Run::RT_Iteration && seconds_per_iteration_.count(name)) continue;
    // CPU time, not wall time: every measured path runs on this one thread, and on a
    // machine busy with other work the wall clock also counts the time spent waiting.
    seconds_per_iteration_[name] = run.cpu_accumulated_time / static_cast<double>(run.iterations);
  }
}

void RatioReporter::print_summary() const {
  bool printed_header = false;
  for (const auto& [name, seconds] : seconds_per_iteration_) {
    for (const RatioPair& pair : pairs()) {
      if (name.rfind(pair.measured, 0) != 0) continue;
      const std::string suffix = name.substr(pair.measured.size());
      if (!suffix.empty() && suffix[0] != '/') continue;
      const auto reference = seconds_per_iteration_.find(pair.reference + suffix);
      if (reference == seconds_per_iteration_.end() || reference->second <= 0) continue;
      if (!printed_header) {
        std::printf("\n%-44s %-44s %16s %16s %8s  %s\n", "measured", "reference", "measured cpu us", "reference cpu us",
                    "ratio", "target");
        printed_header = true;
      }
      const double ratio = seconds / reference->second;
      std::printf("%-44s %-44s %16.2f %16.2f %8.3f  %s\n", name.c_str(), (pair.reference + suffix).c_str(),
                  seconds * 1e6, reference->second * 1e6, ratio,
                  pair.target.empty() ? "" : ("<= " + pair.target).c_str());
    }
  }
  std::fflush(stdout);
}

}  // namespace bench
