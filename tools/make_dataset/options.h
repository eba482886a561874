// Command line of make_dataset.
#pragma once

#include "model.h"

namespace gen {

// The settings from the command line and the scaled defaults. --help, -h and --version
// are answered first (exit 0, nothing opened); a bad option or an impossible shape stops
// with status 2 before anything is written. --threads T caps the workers of the
// parallel helper as RATINGLAB_THREADS does.
Settings parse_options(int argc, char** argv);

}  // namespace gen
