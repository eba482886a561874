// A literal, single-threaded transcription of the category builder, used to derive the
// exact bytes the programs must produce on small fixtures. It shares nothing with the
// builder: its own table of the seven configurations, its own random source (the same
// generator and draw), and every routine one pair or one category at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cbref {

struct Ratings {
  int32_t nmovies = 0, nusers = 0;
  std::vector<int32_t> uend;    // [0..nusers]
  std::vector<uint16_t> umovie; // [1..nratings], entry 0 unused
  std::vector<uint8_t> ustars;  // [1..nratings], entry 0 unused
};

struct Result {
  std::string out;                            // stdout transcript
  std::map<std::string, std::string> files;   // name -> bytes written
  std::vector<int32_t> grow_progress_p;       // p of every growing step of category 1
  int32_t shortfalls = 0;  // growing steps that found fewer candidates than they add
  int32_t empty_steps = 0; // growing steps that found none
  int32_t restarts = 0;    // categories started again from a fresh seed
};

// Runs the program "catbuild_1" .. "catbuild_7" or "catbuild_N_grow" (N = 3..7).
// member_file holds the member file the run reads (as raw int32 entries); seed is the
// random seed of growing runs.
Result run(const std::string& program, const Ratings& r, const std::vector<int32_t>& member_file,
           uint64_t seed);

enum class Distance { all_sq, ones_count, ones_25 };
int32_t member_distance(const Ratings& r, Distance rule, int32_t a, int32_t b);

// The keyed quicksort, positions lo..hi of 1-based arrays.
void quicksort_float(std::vector<float>& keys, std::vector<int32_t>& comp, int64_t lo, int64_t hi);
void quicksort_row(int32_t* keys, uint8_t* comp, int lo, int hi);  // keys as unsigned

// One round's assignment of users to categories: every row of userscore is ranked in
// place and the users join their best categories.
struct Assignment {
  int32_t nusers = 0, ncat = 0, nslot = 0, limit = 0, cutoff = 0;
  std::vector<int32_t> userscore;  // (u-1) * ncat + (c-1)
  std::vector<int32_t> members;    // (c-1) * nslot + (i-1), rewritten from slot 1
  std::vector<int32_t> fill;       // [1..ncat]
  float total = 0.0f;
  uint32_t assigned = 0;
};
void assign_users(Assignment& a);

// userdata1.dat bytes of the ratings.
std::string userdata_bytes(const Ratings& r);

}  // namespace cbref
