// What sets the two error reports apart: the model layout they read, whether every
// operation is checked, how they predict and what their reports show.
#pragma once

#include "run.h"

namespace er {

inline const ReportTraits errreport_traits = {
    .name = "errreport",
    .default_model = "weights",
    .layout = rl::ModelLayout::weights,
    .checked = false,
    .kernel_prediction = false,
    .diagnostic_lines = 0,
    .score_summary = true,
    .first_error_row = 0,
};

inline const ReportTraits errreport_b_traits = {
    .name = "errreport_b",
    .default_model = "weightsb",
    .layout = rl::ModelLayout::weightsb,
    .checked = true,
    .kernel_prediction = true,
    .diagnostic_lines = 40,
    .score_summary = false,
    .first_error_row = 1,
};

}  // namespace er
