/*
 * Writes the output of the error reports from the accumulators. The two text tables go through
 * output_open on slot 1, so the checked program first tests that the folder can be written. Each
 * table gets one line per cell that holds entries, printed by report_line. The console summary
 * adds the overall error, the error-value rows and the table of prediction against rating. Its
 * reads of the first probe entry go through check_index.
 */
#include "report.h"

#include <cmath>

#include "checked_io.h"
#include "convert.h"
#include "paths.h"
#include "print.h"
#include "record_file.h"
#include "files/prepared_inputs.h"

namespace er {

namespace {

// One line: count, sum of squares, root mean square in hundredths, and the cell's key.
void report_line(int slot, uint32_t n, uint32_t q, int32_t key) {
  rl::unsigned_item(slot, n, rl::zone_separator);
  rl::unsigned_item(slot, q, rl::zone_separator);
  rl::integer_item(slot, rms_hundredths(n, q), rl::zone_separator);
  rl::integer_item(slot, key, rl::line_end);
}

}  // namespace

int32_t rms_hundredths(uint32_t n, uint32_t q) {
  // n = 3, q = 2 gives the square root of 0.667, about 0.8165, so 82 hundredths; n must be above
  // 0.
  return rl::round_to_int(100.0L * std::sqrt(static_cast<long double>(q) / n));
}

std::string pad7(uint32_t x) {
  std::string t = rl::uint_to_text(x);
  // 42 becomes "0000042"; an 8-digit count is returned unchanged.
  return t.size() < 7 ? std::string(7 - t.size(), '0') + t : t;
}

void write_report_files(const Run& run) {
  const std::string folder = rl::dataset_folder;
  const Accumulators& a = run.acc;
  output_open(folder + "errorbyrating.txt", run.traits.checked);
  // Keys run from 0 to 500, one per hundredth of a star of the prediction.
  for (int32_t K = 0; K <= 500; ++K)
    if (a.RATE_N(K) != 0) report_line(1, a.RATE_N(K), a.RATE_SQ(K), K);
  output_close();
  output_open(folder + "errorbysize.txt", run.traits.checked);
  for (int32_t s = 1; s <= rl::full_movies; ++s)
    if (a.SIZE_N(s) != 0) report_line(1, a.SIZE_N(s), a.SIZE_SQ(s), s);
  output_close();
}

void write_console_summary(const Run& run) {
  const int c = rl::console_slot;
  const ReportTraits& traits = run.traits;
  const Accumulators& a = run.acc;
  const bool checked = traits.checked;
  if (traits.score_summary) {
    // Per actual rating r, the sum and count of first scores and their average.
    for (int r = 1; r <= 5; ++r) {
      rl::single_item(c, a.SUMW(r), rl::zone_separator);
      rl::single_item(c, a.CNTW(r), rl::zone_separator);
      rl::single_item(c, a.SUMW(r) / a.CNTW(r), rl::line_end);  // 0/0 shows nan
    }
  }
  rl::print_line_end(c);
  // With no scored entry this is 0/0 and shows nan.
  float RMSE = static_cast<float>(std::sqrt(static_cast<long double>(a.SSE) / a.NEVAL));
  rl::single_item(c, RMSE);
  rl::text_item(c, " ");
  rl::single_item(c, a.SSE);
  rl::text_item(c, " ");
  rl::unsigned_item(c, a.NEVAL, rl::line_end);
  if (traits.score_summary) {
    // Both indices are checked before they are used: entry 1 must exist, and its rating must lie
    // in 1..5 to select an RCOUNT row.
    check_index(checked, 1, 1, run.in.PROBE.PROBE_COUNT, "PSTARS", "first probe entry", 0);
    int32_t r1 = run.in.PROBE.PSTARS(1);
    check_index(checked, r1, 1, 5, "RCOUNT", "PSTARS", 1);
    rl::unsigned_item(c, a.RCOUNT(r1, 1), rl::line_end);
  }
  // The first error row printed comes from the traits, so the two programs can show different row
  // ranges.
  for (int E = traits.first_error_row; E <= 4; ++E) {
    rl::integer_item(c, a.SQERR(E), rl::zone_separator);
    rl::integer_item(c, a.ABSERR(E), rl::line_end);
  }
  for (int p = 1; p <= 5; ++p) {
    rl::text_item(c, pad7(a.RCOUNT(p, 2)) + " ");
    for (int r = 1; r <= 5; ++r) rl::text_item(c, pad7(a.CONF(p, r)) + " ");
    rl::print_line_end(c);
  }
}

}  // namespace er
