// Growing, category after category in the order of the random draws, computed side by
// side.
//
// Which slots a step samples depends only on the random values, the number of filled
// slots p and the sample size s, never on the distances. While every step finds at
// least as many candidates as it adds, p and s follow a fixed schedule, so the draws of
// every category are known before any distance is computed: each category takes its
// own stretch of the one random stream, exactly as one category after the other would.
// Step k of all categories then needs one pass over the ratings. A step that finds
// fewer candidates than it adds (or none, which may lead to a fresh seed) shifts the
// draws of everything after it: that category goes on alone from its own point in the
// stream, and the categories after it are drawn and grown again.
#include "grow.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console.h"
#include "convert.h"
#include "fail.h"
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
  std::vector<StepPlan> plan;     // the steps drawn ahead
  std::size_t steps_done = 0;     // steps of the plan taken
  Random start;                   // the random source before the category's first draw
  std::vector<int32_t> progress;  // p of every step taken
  std::size_t shown = 0;          // progress lines printed
  std::vector<float> dist;        // [1..NUSERS] of the current step
  std::vector<int32_t> chosen;    // the candidates the current step adds
  int32_t found = 0;              // how many
};

struct Growth {
  int32_t SEEDPOOL = 0;
  rl::Array<int32_t> PICKED;  // [1..NSLOT]: 1 = slot drawn into the current sample
  std::vector<CategoryGrowth> cats;  // [1..NCAT]
  int32_t printed = 0;               // categories whose progress is printed whole
  LaneScratch lanes;
  std::vector<SelectScratch> select;  // per worker
};

void seed_categories(Builder& b, Growth& g) {
  const int32_t NUSERS = b.lists.NUSERS, NCAT = b.model.NCAT;
  g.SEEDPOOL = rl::round_to_int(static_cast<long double>(NUSERS) * 0.1);
  // With fewer seed candidates than categories the draw below could never finish.
  if (g.SEEDPOOL < NCAT)
    rl::fail_value(b.file("userdata1.dat"), "NUSERS", 9, NUSERS,
                   "at least " + std::to_string(10 * NCAT) + " users to seed " +
                       std::to_string(NCAT) + " categories");
  std::vector<char> seed(NUSERS + 1, 0);
  int32_t c = 1;
  while (c <= NCAT) {
    const int32_t r = b.random.draw(g.SEEDPOOL);
    if (seed[r]) continue;
    seed[r] = 1;
    b.model.MEMBERS(c, 1) = r;
    ++c;
  }
  rl::text_item(0, "Categories seeded. (Part 2 of 6)", rl::line_end);
}

// The progress lines of category c not printed yet.
void show_progress(Growth& g, int32_t c) {
  CategoryGrowth& cat = g.cats[c];
  for (; cat.shown < cat.progress.size(); ++cat.shown) {
    rl::console_locate(3, 5);
    rl::integer_item(0, cat.progress[cat.shown]);
    rl::text_item(0, "     ", rl::line_end);
    rl::console_locate(3, 10);
    rl::integer_item(0, c);
    rl::text_item(0, "     ", rl::line_end);
  }
}

// Categories up to c are grown: their progress in category order.
void print_progress_to(Growth& g, int32_t c) {
  for (; g.printed < c; ++g.printed) show_progress(g, g.printed + 1);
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

// Category c from the start, its steps drawn ahead as if each found enough candidates.
void plan_category(Builder& b, Growth& g, int32_t c) {
  CategoryGrowth& cat = g.cats[c];
  start_attempt(b, cat, c);
  cat.restarts = 0;
  cat.progress.clear();
  cat.shown = 0;
  cat.steps_done = 0;
  cat.plan.clear();
  cat.start = b.random;
  for (int32_t p = 2, s = 0; p <= b.model.NSLOT;) {
    StepPlan step = next_step(b, p, s);
    draw_sample(b.random, g.PICKED, step);
    cat.plan.push_back(step);
    p += step.want;
    s = step.s;
  }
}

// The step of each listed category: distances in one pass, then each category's first
// candidates (in parallel), found = how many.
void run_steps(Builder& b, Growth& g, const std::vector<int32_t>& cats,
               const std::vector<const StepPlan*>& steps) {
  std::vector<SampleLanes> batch(cats.size());
  for (std::size_t i = 0; i < cats.size(); ++i) {
    CategoryGrowth& cat = g.cats[cats[i]];
    SampleLanes& lanes = batch[i];
    lanes.s = steps[i]->s;
    for (int q = 0; q < lanes.s; ++q) lanes.users[q] = b.model.MEMBERS(cats[i], steps[i]->slots[q]);
    lanes.excluded = cat.members.data();
    lanes.dist = cat.dist.data();
  }
  sample_distances(b.lists, b.cfg.distance, b.cfg.variant, batch, g.lanes);
  rl::parallel_for(0, static_cast<int64_t>(cats.size()) - 1, 1,
                   [&](int64_t first, int64_t last, int worker) {
                     for (int64_t i = first; i <= last; ++i) {
                       CategoryGrowth& cat = g.cats[cats[i]];
                       cat.found = first_candidates(b.cfg.variant, cat.dist.data(), b.lists.NUSERS,
                                                    steps[i]->want, g.select[worker],
                                                    cat.chosen.data());
                     }
                   });
}

// The found candidates join category c at slots p..; then the step's bookkeeping.
// Returns whether the category failed five times in a row.
bool take_step(Builder& b, CategoryGrowth& cat, int32_t c, const StepPlan& step) {
  cat.progress.push_back(step.p);
  cat.s = step.s;
  for (int32_t i = 0; i < cat.found; ++i) {
    b.model.MEMBERS(c, step.p + i) = cat.chosen[i];
    add_to_set(cat.members.data(), cat.chosen[i]);
  }
  if (cat.found > 0) {
    cat.p += cat.found;
    cat.fails = 0;
    return false;
  }
  --cat.s;  // the next step draws a sample of the same size
  return ++cat.fails == 5;
}

// Categories first..NCAT side by side, step by step, while their steps find enough
// candidates. Returns the first category whose step fell short (NCAT + 1 if none);
// the categories before it are grown, it has taken the steps up to the short one.
int32_t grow_side_by_side(Builder& b, Growth& g, int32_t first) {
  const int32_t NCAT = b.model.NCAT;
  for (int32_t c = first; c <= NCAT; ++c) plan_category(b, g, c);
  int32_t short_one = NCAT + 1;
  std::vector<int32_t> active;
  for (int32_t c = first; c <= NCAT; ++c) active.push_back(c);
  for (std::size_t k = 0; !active.empty(); ++k) {
    std::vector<const StepPlan*> steps;
    for (int32_t c : active) steps.push_back(&g.cats[c].plan[k]);
    run_steps(b, g, active, steps);
    for (int32_t c : active) {
      CategoryGrowth& cat = g.cats[c];
      const StepPlan& step = cat.plan[k];
      take_step(b, cat, c, step);  // (a step that finds candidates never fails)
      cat.steps_done = k + 1;
      if (cat.found < step.want) {
        short_one = c;  // the draws of every later category shift
        break;
      }
    }
    std::vector<int32_t> next;
    for (int32_t c : active)
      if (c < short_one && k + 1 < g.cats[c].plan.size()) next.push_back(c);
    active.swap(next);
  }
  return short_one;
}

// Category c goes on alone from its state, drawing as it goes.
void grow_in_order(Builder& b, Growth& g, int32_t c) {
  CategoryGrowth& cat = g.cats[c];
  // The random source where the category's last step left it.
  b.random = cat.start;
  for (std::size_t k = 0; k < cat.steps_done; ++k) {
    StepPlan again = cat.plan[k];
    draw_sample(b.random, g.PICKED, again);
  }
  print_progress_to(g, c - 1);
  show_progress(g, c);
  while (cat.p <= b.model.NSLOT) {
    StepPlan step = next_step(b, cat.p, cat.s);
    draw_sample(b.random, g.PICKED, step);
    run_steps(b, g, {c}, {&step});
    const bool restart = take_step(b, cat, c, step);
    show_progress(g, c);
    if (!restart) continue;
    // Data too small or too sparse to fill a row would restart forever.
    if (++cat.restarts == max_restarts)
      rl::fail_input("category " + std::to_string(c) + " could not be grown to " +
                     std::to_string(b.model.NSLOT) + " members from " +
                     std::to_string(max_restarts) +
                     " fresh seeds: too few users share movies with its members");
    b.model.MEMBERS(c, 1) = b.random.draw(g.SEEDPOOL);
    start_attempt(b, cat, c);
  }
  g.printed = c;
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
  for (int32_t first = 1; first <= b.model.NCAT;) {
    const int32_t short_one = grow_side_by_side(b, g, first);
    print_progress_to(g, short_one - 1);
    if (short_one > b.model.NCAT) break;
    grow_in_order(b, g, short_one);
    first = short_one + 1;
  }
  g = Growth();
  rl::text_item(0, "Categories grown. (Part 3 of 6)", rl::line_end);
  if (b.cfg.variant == GrowVariant::bucket)
    cb::write_member_file(b.file("catbinweights1.dat"), b.model.MEMBERS);
}

}  // namespace cb
