// The record of a finished experiment in its folder EXP: "summary.json" (the facts,
// every step, every figure) and "predictions.csv" (each prediction of results.txt with
// its user, movie and, where known, the true rating); the figures also go to stdout
// as the lines of the summary.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace score {

// What only the runner knows; the rest comes from the files in EXP.
struct ExperimentFacts {
  std::string folder;                    // EXP
  std::string source;                    // generate, import or raw
  std::string path;                      // the imported CSV or the raw folder; "" for none
  uint64_t seed = 0;
  std::string start;                     // grow or random
  std::string grow, refine, means;       // the builder programs; grow "" for none
  std::string bin_test_log;              // bin_test's stdout
  std::vector<std::string> command_line; // the runner's words
};

// started: when this program started, for its own entry among the steps.
int record_experiment(const ExperimentFacts& facts, std::chrono::steady_clock::time_point started);

}  // namespace score
