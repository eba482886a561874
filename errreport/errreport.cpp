// errreport: scores a model file of the weights.dat layout against the probe ratings.
#include "flow.h"
#include "traits.h"

int main(int argc, char** argv) { return er::run_error_report(er::errreport_traits, argc, argv); }
