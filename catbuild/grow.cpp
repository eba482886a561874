// Growing, category after category in the order of the random draws, computed side by
// side.
//
// Which slots a step samples depends only on the random values, the number of filled
// slots p and the sample size s, never on the distances. While every step finds at
// least as many candidates as it adds, p and s follow a fixed schedule, so the draws of
// every category are known before any distance is computed: each category takes its
// own stretch of the one random stream, exactly as one category after the other would,
// and the next step of every category needs one pass over the ratings together.
//
// A step that finds fewer candidates than it adds (or none, which after five such
// steps leads to a fresh seed) changes how many values that category draws from then
// on, so every later category's stretch of the stream moves: that category's steps
// are drawn again from where it stands, and every later category starts again from
// its seed. The categories before it go on as drawn.
#include "grow.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console.h"
#include "convert.h"
#include "fail.h"
#include "files/prepared_inputs.h"
#include "grow_lanes.h"
#include "grow_select.h"
#include "model_files.h"
#include "parallel.h"
#include "print.h"

namespace cb {

namespace {

// Fresh seeds one category may take before the run gives up.
constexpr int32_t max_restarts = 1000;

// One step: the slots drawn into its sample and the users it adds when it finds enough
// candidates.
struct StepPlan {
  int32_t p = 0;     // next free slot
  int s = 0;         // sample size
  int32_t want = 0;  // min(STEP[s], NSLOT - p + 1)
  int32_t slots[sample_limit] = {};
};

// The growing state of one category.
struct CategoryGrowth {
  int32_t p = 2;
  int s = 0, fails = 0;
  int32_t restarts = 0;
  std::vector<uint64_t> members;  // the current attempt's members (seed included)
  std::vector<int32_t> progress;  // p of every step taken
  std::vector<StepPlan> plan;     // the steps drawn ahead
  Random drawn_from;              // the random source the plan was drawn from
  bool fresh_seed = false;        // the plan began by drawing a fresh seed
  std::size_t next = 0;           // the next step of the plan
  bool gave_up = false;           // needed more than max_restarts fresh seeds
  int32_t short_steps = 0;        // steps that found fewer candidates than they add
  int32_t streak = 0;             // steps as drawn since the last such step
  std::vector<float> dist;        // [1..NUSERS] of the current step
  std::vector<int32_t> chosen;    // the candidates the current step adds
  int32_t found = 0;              // how many
};

struct Growth {
  int32_t SEEDPOOL = 0;
  std::vector<int32_t> seed;  // [1..NCAT]: each category's seed from seeding
  rl::Array<int32_t> PICKED;  // [1..NSLOT]: 1 = slot drawn into the current sample
  std::vector<CategoryGrowth> cats;  // [1..NCAT]
  LaneScratch lanes;
  std::vector<SelectScratch> select;  // per worker
};

void seed_categories(Builder& b, Growth& g) {
  const int32_t NUSERS = b.lists.NUSERS, NCAT = b.model.NCAT;
  g.SEEDPOOL = rl::round_to_int(static_cast<long double>(NUSERS) * 0.1);
  // With fewer seed candidates than categories the draw below could never finish.
  if (g.SEEDPOOL < NCAT)
    rl::fail_value(rl::files::userdata1.path_in(b.cfg.folder), "NUSERS", 9, NUSERS,
                   "at least " + std::to_string(10 * NCAT) + " users to seed " +
                       std::to_string(NCAT) + " categories");
  std::vector<char> taken(NUSERS + 1, 0);
  g.seed.assign(NCAT + 1, 0);
  int32_t c = 1;
  while (c <= NCAT) {
    const int32_t r = b.random.draw(g.SEEDPOOL);
    if (taken[r]) continue;
    taken[r] = 1;
    g.seed[c] = b.model.MEMBERS(c, 1) = r;
    ++c;
  }
  rl::text_item(0, "Categories seeded. (Part 2 of 6)", rl::line_end);
}

// The progress lines of category c.
void show_progress(const Growth& g, int32_t c) {
  for (int32_t p : g.cats[c].progress) {
    rl::console_locate(3, 5);
    rl::integer_item(0, p);
    rl::text_item(0, "     ", rl::line_end);
    rl::console_locate(3, 10);
    rl::integer_item(0, c);
    rl::text_item(0, "     ", rl::line_end);
  }
}

// s distinct slots among the p - 1 filled ones.
void draw_sample(Random& random, rl::Array<int32_t>& PICKED, StepPlan& step) {
  for (int q = 0; q < step.s; ++q) {
    int32_t r;
    do r = random.draw(step.p - 1);
    while (PICKED(r) == 1);
    PICKED(r) = 1;
    step.slots[q] = r;
  }
  for (int q = 0; q < step.s; ++q) PICKED(step.slots[q]) = 0;
}

// The next step of a category whose filled slots and sample size are p - 1 and s - 1.
StepPlan next_step(const Builder& b, int32_t p, int s) {
  StepPlan step;
  step.p = p;
  step.s = s < sample_limit ? s + 1 : s;
  step.want = std::min(b.cfg.step[step.s - 1], b.model.NSLOT - p + 1);
  return step;
}

// A new attempt of category c from its seed in slot 1.
void start_attempt(Builder& b, CategoryGrowth& cat, int32_t c) {
  cat.p = 2;
  cat.s = 0;
  cat.fails = 0;
  std::fill(cat.members.begin(), cat.members.end(), 0);
  add_to_set(cat.members.data(), b.model.MEMBERS(c, 1));
}

// Category c as it stood after seeding.
void start_over(Builder& b, Growth& g, int32_t c) {
  CategoryGrowth& cat = g.cats[c];
  b.model.MEMBERS(c, 1) = g.seed[c];
  start_attempt(b, cat, c);
  cat.restarts = 0;
  cat.gave_up = false;
  cat.short_steps = 0;
  cat.streak = 0;
  cat.progress.clear();
  cat.plan.clear();
  cat.next = 0;
}

// The steps of category c from where it stands, drawn from `random` as if each found
// enough candidates; after five failed steps, first a fresh seed.
void plan_category(Builder& b, Growth& g, int32_t c, Random& random) {
  CategoryGrowth& cat = g.cats[c];
  cat.plan.clear();
  cat.next = 0;
  cat.drawn_from = random;
  cat.fresh_seed = cat.fails == 5;
  if (cat.fresh_seed) {
    // Data too small or too sparse to fill a row would restart forever.
    if (++cat.restarts == max_restarts) {
      cat.gave_up = true;
      return;
    }
    b.model.MEMBERS(c, 1) = random.draw(g.SEEDPOOL);
    start_attempt(b, cat, c);
  }
  for (int32_t p = cat.p, s = cat.s; p <= b.model.NSLOT;) {
    StepPlan step = next_step(b, p, s);
    draw_sample(random, g.PICKED, step);
    cat.plan.push_back(step);
    p += step.want;
    s = step.s;
  }
}

// The random source after the draws of the plan's steps up to `last`, drawn again.
Random after_step(Growth& g, const CategoryGrowth& cat, std::size_t last) {
  Random random = cat.drawn_from;
  if (cat.fresh_seed) random.draw(g.SEEDPOOL);
  for (std::size_t k = 0; k <= last; ++k) {
    StepPlan again = cat.plan[k];
    draw_sample(random, g.PICKED, again);
  }
  return random;
}

// Category c drawn again from `random`, every later one from its seed after it (until
// one gives up).
void plan_from(Builder& b, Growth& g, int32_t c, Random random) {
  bool gave_up = false;
  for (int32_t k = c; k <= b.model.NCAT; ++k) {
    if (k > c) start_over(b, g, k);
    if (gave_up) continue;
    plan_category(b, g, k, random);
    gave_up = g.cats[k].gave_up;
  }
}

// The next step of each listed category: distances in one pass, then each category's
// first candidates (in parallel), found = how many.
void run_steps(Builder& b, Growth& g, const std::vector<int32_t>& cats) {
  std::vector<SampleLanes> batch(cats.size());
  for (std::size_t i = 0; i < cats.size(); ++i) {
    CategoryGrowth& cat = g.cats[cats[i]];
    const StepPlan& step = cat.plan[cat.next];
    SampleLanes& lanes = batch[i];
    lanes.s = step.s;
    for (int q = 0; q < lanes.s; ++q) lanes.users[q] = b.model.MEMBERS(cats[i], step.slots[q]);
    lanes.excluded = cat.members.data();
    lanes.dist = cat.dist.data();
  }
  sample_distances(b.lists, b.cfg.distance, b.cfg.variant, batch, g.lanes);
  rl::parallel_for(0, static_cast<int64_t>(cats.size()) - 1, 1,
                   [&](int64_t first, int64_t last, int worker) {
                     for (int64_t i = first; i <= last; ++i) {
                       CategoryGrowth& cat = g.cats[cats[i]];
                       cat.found = first_candidates(b.cfg.variant, cat.dist.data(), b.lists.NUSERS,
                                                    cat.plan[cat.next].want, g.select[worker],
                                                    cat.chosen.data());
                     }
                   });
}

// The found candidates join category c at slots p..; then the step's bookkeeping.
void take_step(Builder& b, CategoryGrowth& cat, int32_t c, const StepPlan& step) {
  cat.progress.push_back(step.p);
  cat.s = step.s;
  for (int32_t i = 0; i < cat.found; ++i) {
    b.model.MEMBERS(c, step.p + i) = cat.chosen[i];
    add_to_set(cat.members.data(), cat.chosen[i]);
  }
  if (cat.found > 0) {
    cat.p += cat.found;
    cat.fails = 0;
  } else {
    --cat.s;  // the next step draws a sample of the same size
    ++cat.fails;
  }
}

// After a step that found no candidate with every filled slot in its sample, the next
// steps sample the same members (in another order) against the same members and find
// none either, up to the fifth: they are taken at once, drawing as they would.
void fail_to_the_fifth(Growth& g, CategoryGrowth& cat, const StepPlan& failed, Random& random) {
  if (cat.found != 0 || failed.s != failed.p - 1) return;
  while (cat.fails < 5) {
    StepPlan again = failed;
    draw_sample(random, g.PICKED, again);
    cat.progress.push_back(again.p);
    ++cat.fails;
  }
}

// Every category grown: the next steps of all of them in one pass at a time.
// Returns the category that gave up, or 0.
int32_t grow_all(Builder& b, Growth& g) {
  const int32_t NCAT = b.model.NCAT;
  for (int32_t c = 1; c <= NCAT; ++c) start_over(b, g, c);
  plan_from(b, g, 1, b.random);
  // After a category fell short, the later ones wait until it has taken steps as drawn
  // again (one after its first short step, twice as many after each further one):
  // while it keeps falling short they would be drawn again each time.
  int32_t held = NCAT;
  for (;;) {
    std::vector<int32_t> active;
    for (int32_t c = 1; c <= held; ++c)
      if (g.cats[c].next < g.cats[c].plan.size()) active.push_back(c);
    if (active.empty() && held == NCAT) break;
    if (active.empty()) {
      held = NCAT;
      continue;
    }
    run_steps(b, g, active);
    for (int32_t c : active) {
      CategoryGrowth& cat = g.cats[c];
      const StepPlan& step = cat.plan[cat.next];
      take_step(b, cat, c, step);
      if (cat.found == step.want) {
        ++cat.next;
        ++cat.streak;
        // (Only a category that fell short is ever held.)
        if (c == held && cat.short_steps > 0 &&
            cat.streak >= int32_t{1} << std::min(cat.short_steps - 1, 20))
          held = NCAT;
        continue;
      }
      ++cat.short_steps;
      cat.streak = 0;
      // Fewer candidates than the step adds: this category's draws from here on, and
      // every later category's, are drawn again.
      Random random = after_step(g, cat, cat.next);
      fail_to_the_fifth(g, cat, step, random);
      plan_from(b, g, c, random);
      held = c;
      break;
    }
  }
  for (int32_t c = 1; c <= NCAT; ++c)
    if (g.cats[c].gave_up) return c;
  return 0;
}

void size_growth(const Builder& b, Growth& g) {
  const int32_t NUSERS = b.lists.NUSERS;
  g.PICKED.dim(1, b.model.NSLOT);
  g.cats.resize(b.model.NCAT + 1);
  const int32_t most = *std::max_element(b.cfg.step.begin(), b.cfg.step.end());
  for (int32_t c = 1; c <= b.model.NCAT; ++c) {
    g.cats[c].members.assign(NUSERS / 64 + 1, 0);
    g.cats[c].dist.assign(static_cast<std::size_t>(NUSERS) + 1, 0.0f);
    g.cats[c].chosen.assign(most, 0);
  }
  g.select.resize(rl::worker_count());
}

}  // namespace

void seed_and_grow(Builder& b) {
  Growth g;
  seed_categories(b, g);
  size_growth(b, g);
  const int32_t gave_up = grow_all(b, g);
  // The progress of every category in order; a category that gave up ends the run
  // after its own.
  for (int32_t c = 1; c <= (gave_up ? gave_up : b.model.NCAT); ++c) show_progress(g, c);
  if (gave_up)
    rl::fail_input("category " + std::to_string(gave_up) + " could not be grown to " +
                   std::to_string(b.model.NSLOT) + " members from " +
                   std::to_string(max_restarts) +
                   " fresh seeds: too few users share movies with its members");
  g = Growth();
  rl::text_item(0, "Categories grown. (Part 3 of 6)", rl::line_end);
  if (b.cfg.variant == GrowVariant::bucket)
    write_grown_members(b);
}

}  // namespace cb
