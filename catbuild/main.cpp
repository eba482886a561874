// One program of the category builder; CATBUILD_PROGRAM names its configuration.
#include "builder.h"
#include "console.h"
#include "fail.h"
#include "mean_flow.h"
#include "model_files.h"
#include "program.h"
#include "rating_lists.h"
#include "record_file.h"
#include "refine.h"

// Selects the configuration named at build time, checks the inputs, loads the rating lists, runs
// either the mean flow or refinement, and only then commits the outputs.
int main(int argc, char** argv) {
  cb::Builder b;
  if (!cb::config_by_name(CATBUILD_PROGRAM, b.cfg)) rl::fail_input("unknown configuration");
  const rl::Usage usage = cb::builder_usage(b.cfg, CATBUILD_PROGRAM);
  rl::start_program(argc, argv, usage);
  rl::check_inputs(usage);
  cb::load_rating_lists(b);
  if (b.cfg.flow == cb::Flow::mean_statistics)
    cb::run_mean_flow(b);
  else
    cb::run_refinement(b);
  rl::commit_outputs();
  rl::wait_for_key();
  return 0;
}
