// One program of the category builder; CATBUILD_PROGRAM names its configuration.
#include "builder.h"
#include "console.h"
#include "fail.h"
#include "mean_flow.h"
#include "rating_lists.h"
#include "refine.h"

int main(int argc, char** argv) {
  rl::init_program(argc, argv);
  cb::Builder b;
  if (!cb::config_by_name(CATBUILD_PROGRAM, b.cfg)) rl::fail_input("unknown configuration");
  cb::load_rating_lists(b);
  if (b.cfg.flow == cb::Flow::mean_statistics)
    cb::run_mean_flow(b);
  else
    cb::run_refinement(b);
  rl::wait_for_key();
  return 0;
}
