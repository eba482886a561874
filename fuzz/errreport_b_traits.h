// The traits errreport_b runs with, for the targets that drive its checked reading.
#pragma once

#include "run.h"

namespace fz {

inline const er::ReportTraits& errreport_b_traits() {
  static const er::ReportTraits traits = {
      .name = "errreport_b",
      .default_model = "weightsb",
      .layout = rl::ModelLayout::weightsb,
      .checked = true,
      .kernel_prediction = true,
      .diagnostic_lines = 40,
      .score_summary = false,
      .first_error_row = 1,
  };
  return traits;
}

}  // namespace fz
