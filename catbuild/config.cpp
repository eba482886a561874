/*
 * Holds the fixed table of the seven program configurations and looks them up either by number or
 * by program name. The number lookup indexes the table directly, counting from 1. The name lookup
 * scans the entries in table order and copies the first one whose name matches into the caller's
 * Config. For refinement entries it also accepts the name with "_grow" appended, which gives the
 * same values except that the members are grown from seeds instead of being loaded.
 */
#include "config.h"

#include <string>

#include "paths.h"

namespace cb {

namespace {

// The configuration table: one entry per program, the values in the order of the rows.
const Config configurations[] = {
    {
        .name = "catbuild_1",
        .folder = "dataset\\",
        .flow = Flow::mean_statistics,
        .ncat = 32,
        .score = ScoreRule::ones_mean,
        .progress_text = "",
    },
    {
        .name = "catbuild_2",
        .folder = rl::dataset_folder,
        .flow = Flow::mean_statistics,
        .ncat = 32,
        .score = ScoreRule::all_mean,
        .progress_text = "",
    },
    {
        .name = "catbuild_3",
        .folder = rl::dataset_folder,
        .flow = Flow::refinement,
        .load_mode = 2,
        .ncat = 64,
        .nslot_start = 600,
        .distance = DistanceRule::ones_count,
        .variant = GrowVariant::bucket,
        .step = table_a,
        .score = ScoreRule::bin1_count,
        .initial_scoring = true,
        .mincount0 = 5,
        .round_slots = RoundSlots::sixteenth,
        .rounds = 20,
        .threshold = Threshold::decreasing,
        .threshold_start = 7000,
        .limit = 32,
        .round_scoring = RoundScoring::rescore_after,
        .weight = MemberWeight::prevtwice,
        .mincount1 = 10,
        .progress_text = nullptr,
    },
    {
        .name = "catbuild_4",
        .folder = rl::dataset_folder,
        .flow = Flow::refinement,
        .load_mode = 2,
        .ncat = 32,
        .nslot_start = 1000,
        .distance = DistanceRule::all_sq,
        .variant = GrowVariant::sorted,
        .step = table_b,
        .score = ScoreRule::all_bin,
        .initial_scoring = true,
        .mincount0 = 10,
        .round_slots = RoundSlots::quarter,
        .rounds = 10,
        .threshold = Threshold::fixed_2500,
        .threshold_start = 1300,
        .limit = 8,
        .round_scoring = RoundScoring::rescore_after,
        .weight = MemberWeight::quartic,
        .mincount1 = 10,
        .progress_text = "",
    },
    {
        .name = "catbuild_5",
        .folder = rl::dataset_folder,
        .flow = Flow::refinement,
        .load_mode = 2,
        .ncat = 32,
        .nslot_start = 1000,
        .distance = DistanceRule::ones_25,
        .variant = GrowVariant::sorted,
        .step = table_b,
        .score = ScoreRule::ones_bin,
        .initial_scoring = true,
        .mincount0 = 10,
        .round_slots = RoundSlots::quarter,
        .rounds = 10,
        .threshold = Threshold::fixed_2500,
        .threshold_start = 1300,
        .limit = 8,
        .round_scoring = RoundScoring::rescore_after,
        .weight = MemberWeight::prevtwice,
        .mincount1 = 5,
        .progress_text = "",
    },
    {
        .name = "catbuild_6",
        .folder = rl::dataset_folder,
        .flow = Flow::refinement,
        .load_mode = 1,
        .ncat = 32,
        .nslot_start = 1000,
        .distance = DistanceRule::all_sq,
        .variant = GrowVariant::sorted,
        .step = table_b,
        .score = ScoreRule::all_bin10,
        .initial_scoring = false,
        .round_slots = RoundSlots::keep_then_double,
        .rounds = 10,
        .threshold = Threshold::step_down_10,
        .threshold_start = 1300,
        .limit = 4,
        .round_scoring = RoundScoring::score_before,
        .weight = MemberWeight::one,
        .mincount1 = 10,
        .progress_text = "   ",
    },
    {
        .name = "catbuild_7",
        .folder = rl::dataset_folder,
        .flow = Flow::refinement,
        .load_mode = 2,
        .ncat = 32,
        .nslot_start = 1000,
        .distance = DistanceRule::ones_25,
        .variant = GrowVariant::sorted,
        .step = table_b,
        .score = ScoreRule::bin1_25,
        .initial_scoring = true,
        .mincount0 = 10,
        .round_slots = RoundSlots::quarter,
        .rounds = 20,
        .threshold = Threshold::decreasing,
        .threshold_start = 6000,
        .limit = 8,
        .round_scoring = RoundScoring::set_to_one,
        .progress_text = "",
    },
};

}  // namespace

// The number counts from 1: configuration(3) returns the third entry, catbuild_3, at index 2.
const Config& configuration(int number) { return configurations[number - 1]; }

bool config_by_name(std::string_view name, Config& out) {
  // The first entry in table order that matches wins, and out is written only when a match is
  // found.
  for (const Config& c : configurations) {
    // The name is copied into a std::string so that base + "_grow" can be built for the second
    // comparison.
    const std::string base = c.name;
    if (name == base) {
      out = c;
      return true;
    }
    // Only refinement entries have a grow form: "catbuild_5_grow" yields catbuild_5 with load_mode
    // 0, while "catbuild_1_grow" matches nothing, since catbuild_1 uses the mean-statistics flow.
    if (c.flow == Flow::refinement && name == base + "_grow") {
      out = c;
      // A load_mode of 0 grows the members from seeds instead of reading a weights file; every
      // other value is kept from the table entry.
      out.load_mode = 0;
      return true;
    }
  }
  // out keeps whatever the caller passed in, so the caller must check the result before using it.
  return false;
}

}  // namespace cb
