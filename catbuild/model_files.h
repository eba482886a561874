// The files of one builder run. Which of them a run reads and writes follows from its
// configuration; their layouts live in files/prepared_inputs.h and
// files/category_models.h, and nothing in the builder opens a file but through here.
//
//   reads   userdata1.dat; the member file of its load mode (none when it grows)
//   writes  the mean statistics: weightsb.dat
//           a refinement: weights.dat and the member file (catbinweights1.dat when
//           it grew its members, catbinweights2.dat otherwise)
#pragma once

#include <string>

#include "builder.h"
#include "files/category_models.h"
#include "program.h"

namespace cb {

// The member file the configuration reads, or nullptr when it grows its members.
const rl::FileSpec* member_input(const Config& cfg);

// The usage of the configuration's program (named `program`): its inputs and outputs
// in the configuration's folder.
rl::Usage builder_usage(const Config& cfg, const char* program);

// MEMBERS as sized by the caller, from the configuration's member file; a missing or
// empty file stops the run, a file of another length warns once.
void read_members(const Builder& b, Model& model);
// The member file a growing run writes once its categories are grown.
void write_grown_members(const Builder& b);
// The model and member file of a refinement, or weightsb.dat of the mean statistics.
void write_refinement(const Builder& b);
void write_mean_statistics(const Builder& b, const Model& model);

}  // namespace cb
