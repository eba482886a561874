// The state of one error report run: what it reads, what it adds up, and how it
// checks. Every stage takes the run by reference.
#pragma once

#include <cstdint>

#include "array.h"
#include "files/category_models.h"
#include "files/prepared_inputs.h"

namespace er {

struct ReportTraits {
  const char* name;           // program name
  const char* default_model;  // model name for an empty command line
  rl::ModelLayout layout;     // the model file layout read
  bool checked;               // every file operation, allocation and index is checked
  bool kernel_prediction;     // kernel-weighted category average; otherwise the constant
                              // 1.0 for users with a first category score (others skipped)
  int diagnostic_lines;       // console lines for the first probe entries
  bool score_summary;         // per-rating first-score averages and the count of entry 1's rating
  int first_error_row;        // first row of the error-value table
};

// The model, with NCAT categories and USERS user rows (480189 for the full dataset).
struct Model {
  int32_t NCAT = 0;
  int64_t USERS = 0;
  rl::Array<uint8_t> BINSCORE;    // [1..NCAT][1..17770], errreport (loaded only)
  rl::Array<int32_t> USERSCORE;   // [1..USERS][1..NCAT]; errreport: -1 (4294967295) = no score
  rl::Array<uint16_t> UBIN;       // [1..USERS][1..NCAT], errreport_b
  rl::Array<uint16_t> MOVBIN;     // [1..NCAT][1..17770], errreport_b (loaded only)
  rl::Array<uint16_t> MOVSPREAD;  // [1..NCAT][1..17770], errreport_b
};

// The shared inputs.
struct Inputs {
  rl::Array<int32_t> SHORTID;  // [1..2649429]
  rl::ProbeList PROBE;         // PROBE_MOVIES, PROBE_COUNT, PEND, PMOVIE, PUSER, PSTARS
  rl::Statistics STATS;        // USIZE [0..480189], USTAT, MSTAT (fixed full shape)
  rl::Array<int32_t> MEND;     // [0..17770], loaded only
};

// The accumulators of the scoring pass.
struct Accumulators {
  uint32_t NEVAL = 0;
  float SSE = 0;
  rl::Array<int32_t> SQERR;    // [0..4] by rounded error
  rl::Array<int32_t> ABSERR;   // [0..4]
  rl::Array<uint32_t> CONF;    // [1..5][1..5] by rounded prediction, actual rating
  rl::Array<uint32_t> RCOUNT;  // [1..5][1..2]: by actual rating, by rounded prediction
  rl::Array<uint32_t> SIZE_N;  // [1..17770] by the user's size class
  rl::Array<uint32_t> SIZE_SQ;
  rl::Array<uint32_t> RATE_N;  // [0..500] by 100 x prediction
  rl::Array<uint32_t> RATE_SQ;
  rl::Array<float> SUMW;       // [1..5] by actual rating, errreport
  rl::Array<float> CNTW;
};

struct Run {
  const ReportTraits& traits;
  Model model;
  Inputs in;
  Accumulators acc;
};

}  // namespace er
