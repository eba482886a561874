// One run of an error report: check the inputs, load, score the probe list, write the
// reports. The two programs run this same flow and differ only in their traits.
#pragma once

#include <string>
#include <vector>

#include "program.h"
#include "run.h"

namespace er {

// The words after the program name joined by single blanks; none (or only empty
// words) give the default name.
std::string model_name(const std::vector<std::string>& words, const char* default_name);

// What the program reads and writes, for --help and the input check; the model file is
// the default one, or the one the command line names.
rl::Usage report_usage(const ReportTraits& traits, const std::string& model_path);

int run_error_report(const ReportTraits& traits, int argc, char** argv);

}  // namespace er
