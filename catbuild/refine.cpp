/*
 * Runs the refinement flow. It sizes the model tables, grows or reads the members, can score the
 * bins once, resizes the member slots, runs cfg.rounds rounds and then writes the weights and the
 * member file. In each round it sets the thresholds, can score the bins from the current members,
 * scores every user against every category and assigns users. Depending on round_scoring, it then
 * rescores BINSCORE or overwrites it. RoundState carries T, D, PREVTWICE and CUTOFF from round to
 * round, so T and D are set before the first round, and round_thresholds runs first in each round.
 */
#include "refine.h"

#include <cstring>
#include <string>
#include <vector>

#include "assign.h"
#include "bin_scores.h"
#include "console.h"
#include "convert.h"
#include "grow.h"
#include "model_files.h"
#include "print.h"
#include "score_all.h"

namespace cb {

namespace {

// Divides in long double and rounds, for example 1001 users give 250.25, which rounds to 250
// slots.
int32_t quarter_users(int32_t nusers) { return rl::round_to_int(nusers / 4.0L); }

// Tables sized for the configuration, all zero.
void start_model(Builder& b) {
  Model& model = b.model;
  model.NCAT = b.cfg.ncat;
  model.NSLOT = b.cfg.nslot_start;
  // Every table is indexed from 1, so category c and movie m are used directly as indices.
  model.MEMBERS.dim(1, model.NCAT, 1, model.NSLOT);
  model.FILL.dim(1, model.NCAT);
  model.BINSCORE.dim(1, model.NCAT, 1, b.lists.NMOVIES);
  model.USERSCORE.dim(1, b.lists.NUSERS, 1, model.NCAT);
  model.MCOUNT.dim(1, b.lists.NMOVIES);
}

// MEMBERS according to load_mode: grown, or read from the member file.
void obtain_members(Builder& b) {
  Model& model = b.model;
  switch (b.cfg.load_mode) {
    case 0:
      seed_and_grow(b);
      break;
    case 1:
      read_members(b, model);
      break;
    default:
      // Load mode 2, and any other mode not matched above, widens the slots to a quarter of the
      // users before reading; mode 1 reads into the nslot_start slots.
      model.resize_members(quarter_users(b.lists.NUSERS));
      read_members(b, model);
      break;
  }
}

void resize_for_rounds(Builder& b) {
  Model& model = b.model;
  switch (b.cfg.round_slots) {
    case RoundSlots::sixteenth:
      model.resize_members(rl::round_to_int(b.lists.NUSERS / 16.0L));
      break;
    case RoundSlots::quarter:
      model.resize_members(quarter_users(b.lists.NUSERS));
      break;
    case RoundSlots::keep_then_double:
      // Marks every category as filled to NSLOT without resizing; run_round then widens the slots
      // in round 2.
      for (int32_t c = 1; c <= model.NCAT; ++c) model.FILL(c) = model.NSLOT;
      break;
    case RoundSlots::none:
      break;
  }
}

void category_progress(const Config& cfg, int32_t ncat) {
  if (!cfg.progress_text) return;
  for (int32_t c = 1; c <= ncat; ++c) {
    rl::console_locate(5, 1);
    rl::integer_item(0, c);
    rl::text_item(0, cfg.progress_text, rl::line_end);
  }
}

void round_lines(int it, const RoundState& round) {
  rl::console_locate(6, 1);
  rl::integer_item(0, it);
  rl::text_item(0, "   ", rl::line_end);
  rl::console_locate(7, 1);
  rl::single_item(0, round.TOTAL);
  rl::text_item(0, "   ");
  rl::unsigned_item(0, round.ASSIGNED);
  rl::text_item(0, "    ");
  // 0 / 0 when nobody was assigned: printed as the not-a-number text.
  rl::double_item(0, static_cast<double>(static_cast<long double>(round.TOTAL) / round.ASSIGNED));
  rl::text_item(0, "   ");
  rl::integer_item(0, 0);
  rl::text_item(0, "       ", rl::line_end);
}

void run_round(Builder& b, const MovieBlocks& blocks, int it) {
  const Config& cfg = b.cfg;
  Model& model = b.model;
  RoundState& round = b.round;
  round_thresholds(cfg, it, round);
  round.TOTAL = 0.0f;
  round.ASSIGNED = 0;
  if (cfg.round_scoring == RoundScoring::score_before) {
    // Index 0 is unused so that categories 1..NCAT index the vector directly. Only each category's
    // current FILL rows are scored, with weight one.
    std::vector<int32_t> rows(model.NCAT + 1);
    for (int32_t c = 1; c <= model.NCAT; ++c) rows[c] = model.FILL(c);
    score_bins_all(b.lists, blocks, model, MemberWeight::one, round.PREVTWICE, cfg.mincount1, rows);
  }
  score_all_users(b.lists, model.NCAT, cfg.score, model.BINSCORE.data(), model.USERSCORE.data());
  category_progress(cfg, model.NCAT);
  if (cfg.round_slots == RoundSlots::keep_then_double && it == 2)
    model.resize_members(rl::round_to_int((4.0L * b.lists.NUSERS) / 2.0L));
  assign_users(cfg.limit, model, round);
  if (cfg.round_scoring == RoundScoring::rescore_after) {
    // Marks every slot as filled and scores all NSLOT rows of each category with the configured
    // weight.
    for (int32_t c = 1; c <= model.NCAT; ++c) model.FILL(c) = model.NSLOT;
    score_bins_all(b.lists, blocks, model, cfg.weight, round.PREVTWICE, cfg.mincount1,
                   std::vector<int32_t>(model.NCAT + 1, model.NSLOT));
  }
  if (cfg.round_scoring == RoundScoring::set_to_one)
    std::memset(model.BINSCORE.data(), 1, model.BINSCORE.bytes());
  round_lines(it, round);
}

void write_results(const Builder& b) {
  rl::text_item(0, "Movies scored on categories. (Part 4 of 6)", rl::line_end);
  rl::text_item(0, "Bin scores per movie translated to user scores per bin. (Part 5 of 6)",
                rl::line_end);
  write_refinement(b);
  rl::text_item(0, "Bin score and user score saved. (Part 6 of 6)", rl::line_end);
  rl::print_line_end(0);
  rl::text_item(0, "Done!", rl::line_end);
}

}  // namespace

// In decreasing mode D grows by (rounds + 1 - it) x 5, and T is threshold_start - D. For example,
// with 3 rounds and a start of 3000, T is 2985, 2975 and 2970. In step_down_10 mode only CUTOFF
// changes, for example 3000 - 20 = 2980 in round 2.
void round_thresholds(const Config& cfg, int it, RoundState& round) {
  switch (cfg.threshold) {
    case Threshold::decreasing:
      // PREVTWICE is read before T changes, so round 1 gets twice threshold_start.
      round.PREVTWICE = 2 * round.T;
      round.D += (cfg.rounds + 1 - it) * 5;
      round.T = cfg.threshold_start - round.D;
      round.CUTOFF = round.T;
      break;
    case Threshold::fixed_2500:
      round.PREVTWICE = 2 * round.T;
      round.T = cfg.threshold_start - it;
      round.CUTOFF = 2500;
      break;
    case Threshold::step_down_10:
      round.CUTOFF = cfg.threshold_start - 10 * it;
      break;
    case Threshold::none:
      break;
  }
}

void run_refinement(Builder& b) {
  start_model(b);
  obtain_members(b);
  const MovieBlocks blocks(b.lists, b.model.NCAT);
  // The initial scoring uses mincount0, a PREVTWICE of 0 and every slot of every category.
  if (b.cfg.initial_scoring)
    score_bins_all(b.lists, blocks, b.model, MemberWeight::one, 0, b.cfg.mincount0,
                   std::vector<int32_t>(b.model.NCAT + 1, b.model.NSLOT));
  resize_for_rounds(b);
  // T and D are set only after the initial scoring, because round_thresholds builds on them from
  // round 1 onward.
  b.round.T = b.cfg.threshold_start;
  b.round.D = 0;
  for (int it = 1; it <= b.cfg.rounds; ++it) run_round(b, blocks, it);
  write_results(b);
}

}  // namespace cb
