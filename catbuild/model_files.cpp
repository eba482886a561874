/*
 * Works out, from a builder configuration, which files a run reads and writes, and sends every
 * read and write through the rl file helpers. member_input picks the member file a run reads.
 * member_output picks the member file a refinement writes. builder_usage builds the usage text
 * from these same choices, so the inputs and outputs it lists are the files the run uses.
 */
#include "model_files.h"

#include "files/prepared_inputs.h"

namespace cb {

namespace {

// Load mode 0 writes catbinweights1 and every other mode writes catbinweights2, so a load-mode-1
// run reads catbinweights1 and writes catbinweights2.
const rl::FileSpec& member_output(const Config& cfg) {
  return cfg.load_mode == 0 ? rl::files::catbinweights1 : rl::files::catbinweights2;
}

}  // namespace

const rl::FileSpec* member_input(const Config& cfg) {
  // The mean statistics are tested first, so they read catbinweights1 whatever their load mode.
  if (cfg.flow == Flow::mean_statistics || cfg.load_mode == 1)
    return &rl::files::catbinweights1;
  if (cfg.load_mode == 2) return &rl::files::catbinweights2;
  return nullptr;
}

rl::Usage builder_usage(const Config& cfg, const char* program) {
  rl::Usage u;
  u.name = program;
  u.synopsis = program;
  const bool mean = cfg.flow == Flow::mean_statistics;
  u.purpose = mean ? "Describes each category of the members in catbinweights1.dat by the mean\n"
                     "statistics of its members' ratings and saves them in weightsb.dat."
                   : cfg.load_mode == 0
                         ? "Grows categories of users who rate alike from random seeds, refines\n"
                           "them in rounds and saves the bin scores and user scores."
                         : "Refines the categories of a member file in rounds and saves the bin\n"
                           "scores and user scores.";
  u.inputs = {rl::files::userdata1.input_in(cfg.folder)};
  if (const rl::FileSpec* members = member_input(cfg))
    u.inputs.push_back(members->input_in(cfg.folder));
  if (mean) {
    u.outputs = {rl::files::weightsb.path_in(cfg.folder)};
  } else {
    u.outputs = {rl::files::weights.path_in(cfg.folder),
                 member_output(cfg).path_in(cfg.folder)};
  }
  // The seed note is added only to the usage of a growing refinement, the one whose purpose text
  // mentions random seeds.
  if (!mean && cfg.load_mode == 0)
    u.notes = "RATINGLAB_SEED=N (a whole number) fixes the seeds, which makes a run repeatable.";
  return u;
}

void read_members(const Builder& b, Model& model) {
  // Dereferences member_input unchecked, so this may only be called for a configuration that reads
  // a member file.
  const rl::FileSpec& spec = *member_input(b.cfg);
  rl::read_member_file(spec.path_in(b.cfg.folder), spec.writer, b.lists.NUSERS, model.MEMBERS);
}

void write_grown_members(const Builder& b) {
  rl::write_member_file(rl::files::catbinweights1.path_in(b.cfg.folder), b.model.MEMBERS);
}

void write_refinement(const Builder& b) {
  const Model& m = b.model;
  rl::write_weights(rl::files::weights.path_in(b.cfg.folder), m.NCAT, m.BINSCORE, m.USERSCORE);
  rl::write_member_file(member_output(b.cfg).path_in(b.cfg.folder), m.MEMBERS);
}

void write_mean_statistics(const Builder& b, const Model& model) {
  rl::write_weightsb(rl::files::weightsb.path_in(b.cfg.folder), model.NCAT, model.UBIN,
                     model.MOVBIN, model.USERSCORE, model.MOVSPREAD);
}

}  // namespace cb
