// Loading the model file and the shared inputs, in the order the reports read them,
// and the checks of their values before anything is scored or written.
#pragma once

#include <string>

#include "run.h"

namespace er {

// Opens the model file, reads and shows NCAT, finds the user count from the file's
// length, and reads the tables of the layout whole, in file order.
void load_model(Run& run, const std::string& path);

// "shortuserids2.dat", "probe.dat", "statistics.dat", "movieend.dat". Unchecked they
// are read by the shared readers; checked, table by table with every read checked.
void load_shared_inputs(Run& run);

// errreport_b's reading of "probe.dat": its two counts size the tables only once the
// file holds exactly the bytes they take; every read checked.
void read_probe_checked(const std::string& path, rl::ProbeList& p);

// errreport: stops with the bad-input status when a value it indexes by lies outside
// its table (or the probe list is empty, since the summary shows the rating of its
// first entry).
void check_probe_values(const Run& run);

// errreport_b: the movie-group ends must not decrease and must end at PROBE_COUNT, and
// the list must not be empty (stop 5); equal ends, an empty group, keep the walk.
void check_probe_groups(const Run& run);

}  // namespace er
