// All or nothing for a folder of 17775 files. The dataset is written into a temporary
// folder inside OUT, "OUT/.make_dataset.tmp-PID", and its entries (training_set/ and
// the four lists) replace those of an earlier run only once every file is written and
// closed. A run that fails (exit 3) or is stopped by SIGINT, SIGTERM or SIGHUP (exit
// 128+N) removes the temporary folder, and OUT too when the run made it, so an earlier
// dataset stays whole. Other entries of OUT are left alone.
#pragma once

#include <cstddef>
#include <string>

namespace gen {

// Makes OUT (and the folders above it) when missing, removes temporary folders that
// runs which no longer exist left in it, makes the temporary folder with its
// training_set/ and installs the clean-up for failures and signals. Returns the
// temporary folder. A plain file in the way stops the run (exit 3).
std::string begin_staged_folder(const std::string& out);

// Writes one whole file of the temporary folder; a failed write stops the run (exit 3).
// Any thread may call it; once the run is stopping, the caller waits for the end.
void write_staged_file(const std::string& path, const char* data, std::size_t size);

// Puts the temporary folder's entries in place of OUT's and removes what they replaced.
void commit_staged_folder();

}  // namespace gen
