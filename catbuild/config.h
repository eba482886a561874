// The builder's configurations: the fixed values and rule choices of each program.
// Every program is this one builder run with one of these.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace cb {

enum class Flow { mean_statistics, refinement };
enum class DistanceRule { none, all_sq, ones_count, ones_25 };
enum class GrowVariant { none, bucket, sorted };
enum class ScoreRule { ones_mean, all_mean, bin1_count, all_bin, ones_bin, all_bin10, bin1_25 };
// How NSLOT is set for the rounds.
enum class RoundSlots { none, sixteenth, quarter, keep_then_double };
// How CUTOFF (and PREVTWICE) move from round to round.
enum class Threshold { none, decreasing, fixed_2500, step_down_10 };
// What happens to the bin scores inside a round.
enum class RoundScoring { none, rescore_after, score_before, set_to_one };
enum class MemberWeight { none, one, prevtwice, quartic };

// Users added by a growing step, by sample size 1..12.
using StepTable = std::array<int32_t, 12>;
inline constexpr StepTable table_a = {2, 4, 8, 12, 20, 28, 40, 52, 60, 84, 100, 128};
inline constexpr StepTable table_b = {2, 4, 8, 16, 26, 38, 42, 58, 72, 92, 114, 138};

// The fields in the order of the configuration table; a value a program does not use
// keeps its default.
struct Config {
  const char* name = "";
  const char* folder = "";
  Flow flow = Flow::refinement;
  // Member source: 0 grows from seeds, 1 reads catbinweights1.dat as sized at start,
  // 2 reads catbinweights2.dat with rows of NUSERS / 4. The mean flow always reads
  // catbinweights1.dat with rows of NUSERS / 4.
  int load_mode = 0;
  int32_t ncat = 0;
  int32_t nslot_start = 0;  // NSLOT at start (growing, load_mode 1)
  DistanceRule distance = DistanceRule::none;
  GrowVariant variant = GrowVariant::none;
  StepTable step = {};
  ScoreRule score = ScoreRule::all_bin;
  bool initial_scoring = false;
  int32_t mincount0 = 0;
  RoundSlots round_slots = RoundSlots::none;
  int rounds = 0;
  Threshold threshold = Threshold::none;
  int32_t threshold_start = 0;  // T before round 1
  int32_t limit = 0;
  RoundScoring round_scoring = RoundScoring::none;
  MemberWeight weight = MemberWeight::none;
  int32_t mincount1 = 0;  // mincount of the scoring inside a round
  const char* progress_text = nullptr;  // after each category number; nullptr: no line
};

// The configuration of catbuild_<number>, number 1..7.
const Config& configuration(int number);

// The configuration of a program name; "catbuild_N_grow" is configuration N with
// load_mode 0. Returns false for other names.
bool config_by_name(std::string_view name, Config& out);

}  // namespace cb
