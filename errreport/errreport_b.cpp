// errreport_b: scores a model file of the weightsb.dat layout against the probe ratings,
// checking every file operation, allocation and table index.
#include "flow.h"
#include "traits.h"

int main(int argc, char** argv) {
  return er::run_error_report(er::errreport_b_traits, argc, argv);
}
