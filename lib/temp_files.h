// The temporary files of one run: every output is written under "TARGET.tmp-PID" in
// its target's folder and stays there until the run commits its outputs. The list is
// kept so that a signal handler can remove every temporary without allocating.
#pragma once

#include <string>

namespace rl {

// The temporary name of an output of this process.
std::string temporary_name(const std::string& target);

// Records a temporary so that remove_all_temporaries() finds it; returns its index.
int register_temporary(const std::string& temp_path);
// The temporary at this index was renamed or removed: forget it.
void forget_temporary(int index);

// Removes every temporary still recorded. Safe in a signal handler.
void remove_all_temporaries() noexcept;

// Removes leftover temporaries of TARGET ("TARGET.tmp-N") whose process N is gone,
// as a run that was killed outright leaves them behind.
void remove_stale_temporaries(const std::string& target);

}  // namespace rl
