// start_members USERDATA FILE [SEED]: a starting member file for a refinement run, for
// datasets too small to grow categories from seeds (a growing run fills 1000 slots per
// category from distinct users and cannot finish with fewer users than that).
//
// It writes the shape the refinement runs of catbuild_4, catbuild_5 and catbuild_7 and
// the mean-based runs read: 32 rows of NUSERS / 4 (rounded, ties to even) slots. Each
// row holds a different random quarter of the users (distinct within the row, in
// draw order), so that every user starts in about 8 of the 32 categories, as after a
// round of the refinement with its limit of 8 categories per user.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "program.h"
#include "ratinglab.h"

namespace {

rl::Usage usage() {
  rl::Usage u;
  u.name = "start_members";
  u.synopsis = "start_members USERDATA FILE [SEED]";
  u.purpose =
      "Writes a starting member file FILE for a refinement run (catbuild_4, _5 or _7):\n"
      "32 rows of NUSERS / 4 slots (rounded, ties to even), each row a different random\n"
      "quarter of the users. NUSERS comes from the header of USERDATA, the prepared\n"
      "userdata1.dat that prepare_inputs writes. SEED, a whole number (default 1), fixes\n"
      "the draw; run_experiment passes its --seed.";
  u.takes_words = true;
  u.key_wait = false;
  return u;
}

constexpr int32_t NCAT = 32;

// splitmix64: a small generator that gives the same stream on every machine.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform in 0..n-1 (n > 0), by rejection so that no value is favoured.
  uint64_t below(uint64_t n) {
    uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    uint64_t v;
    do v = next();
    while (v >= limit);
    return v % n;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const rl::Usage help = usage();
  const std::vector<std::string> words = rl::start_program(argc, argv, help);
  if (words.size() < 2) rl::fail_input("expected USERDATA FILE [SEED]; see start_members --help");
  if (words.size() > 3) rl::refuse_argument(help.name, words[3]);
  uint64_t seed = 1;
  if (words.size() == 3) {
    char* end = nullptr;
    seed = std::strtoull(words[2].c_str(), &end, 10);
    if (words[2].empty() || *end != '\0') rl::fail_input("SEED: not a whole number: " + words[2]);
  }
  rl::check_input({words[0], "prepare_inputs"});

  // The header is all this needs: NMOVIES, NRATINGS, NUSERS.
  int32_t header[3] = {0, 0, 0};
  rl::open_file(words[0], rl::binary_mode, 1);
  rl::get_value(1, 1, header[0]);
  rl::get_value(1, 0, header[1]);
  rl::get_value(1, 0, header[2]);
  rl::close_file(1);
  const int32_t users = header[2];
  if (users < 1) rl::fail_value(words[0], "NUSERS", 9, users, "1 or more");
  const int32_t slots = rl::round_to_int(users / 4.0L);
  if (slots < 1) rl::fail_value(words[0], "NUSERS", 9, users, "2 or more");

  rl::Array<int32_t> MEMBERS;
  MEMBERS.dim(1, NCAT, 1, slots);
  std::vector<int32_t> pool(users);
  for (int32_t u = 0; u < users; ++u) pool[u] = u + 1;
  Random random{seed};
  for (int32_t c = 1; c <= NCAT; ++c) {
    // A partial shuffle: the first `slots` places become a fresh random draw.
    for (int32_t i = 0; i < slots; ++i) {
      int32_t j = i + static_cast<int32_t>(random.below(static_cast<uint64_t>(users - i)));
      std::swap(pool[i], pool[j]);
      MEMBERS(c, i + 1) = pool[i];
    }
  }
  rl::open_file(words[1], rl::output_mode, 1);
  rl::put_array(1, 0, MEMBERS);
  rl::close_file(1);
  std::printf("%d categories of %d members from %d users\n", NCAT, slots, users);
  return 0;
}
