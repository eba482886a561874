// Writing the prepared files: the dataset folder's files, the working folder's
// "probe.dat" and "predictdata.dat", and the working folder's "dataset" entry for the
// builder that reads the relative folder. All of them are one staged set.
#pragma once

#include <string>

#include "read_lists.h"

// Everything prepare_inputs reads from a raw folder, ready to be written.
struct PreparedSet {
  std::string raw_dir;  // as given, without a trailing slash
  TrainingRatings training;
  UserTables users;
  rl::ProbeList probe;
  Queries queries;
  rl::MovieNames names;
};

// Stops (exit 3) before any work when a plain file stands where the link goes.
void check_dataset_entry();

// Stages every output; commit_outputs() puts them in place together. The big tables
// are handed back on the way.
void write_outputs(PreparedSet& set);
