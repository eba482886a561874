// Every file the builder reads or writes: userdata1.dat, the member files
// catbinweights1.dat and catbinweights2.dat, and the model files weights.dat and
// weightsb.dat. Nothing else in the builder opens a file.
#pragma once

#include <string>

#include "builder.h"
#include "shared_inputs.h"

namespace cb {

// userdata1.dat as it stands (the rating lists check it).
void read_userdata_file(const std::string& path, rl::UserData& d);

// The whole member table as sized; a missing file leaves it empty, a file of another
// length warns once. Entries must lie in 0..nusers.
void read_member_file(const std::string& path, int32_t nusers, rl::Array<int32_t>& MEMBERS);
void write_member_file(const std::string& path, const rl::Array<int32_t>& MEMBERS);

// weights.dat: NCAT, BINSCORE, USERSCORE.
void write_weights(const std::string& path, const Model& model);
// weightsb.dat: NCAT, UBIN, MOVBIN, USERSCORE, MOVSPREAD.
void write_weightsb(const std::string& path, const Model& model);

}  // namespace cb
