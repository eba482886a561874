// The stages of pack_training over the tables of one run: the counting pass numbers
// the users and sizes every table, the filling pass stores each rating in both views,
// and the block sorts put each user's block in movie order and each movie's block in
// user order. The console text and the file outputs are the caller's.
#pragma once

#include <cstdint>
#include <vector>

#include "array.h"
#include "movie_reader.h"
#include "packed_views.h"

namespace pack {

constexpr const char* raw_folder = "../download/training_set/";
constexpr int trace_slot = 1;

// The tables of one run. The views are what the run writes; the map, the dates and the
// cursors go once they are written or used up.
struct PackRun {
  int64_t ratings = 0;             // N, found by the counting pass
  int32_t users = 0;               // dense ids given so far
  rl::PackedViews views;           // MOVIESTARTS ... RATINGUSER
  rl::Array<int32_t> USERCOUNT;    // [0..480189]: element d+1 counts user d; then cursors
  rl::Array<int32_t> LONGUSERIDS;  // [1..2649429]: raw id -> dense id, -1 if absent
  rl::Array<int16_t> SDATES;       // [0..N-1]: movie-major dates, raw line order
  // The filling pass stages the user-major entries by group of users (see fill_movie).
  rl::Array<uint32_t> STAGED;      // [0..N-1]
  std::vector<int64_t> group_cursor;
};

// The tables sized before the counting pass; every raw id maps to -1.
void start_tables(PackRun& run);

// Counting pass over movie index i: dense ids in order of first appearance, ratings per
// user, the movie's end in MOVIESTARTS. The raw ids in `r` become dense ids. Stops with
// exit 2 on a bad line, a 480190th user or more ratings than 32 bits count.
void count_movie(PackRun& run, const rl::MovieReader& reader, int i, rl::MovieRatings& r);

// The N-sized tables, zero-filled, and the user starts from the counts; the counts
// become fill cursors.
void create_tables(PackRun& run);

// Filling pass over movie index i, entries from k on: the movie-major view, the dates,
// the trace lines of the trace user (in trace_slot) and the staged user-major entries.
// Returns the next entry.
int64_t fill_movie(PackRun& run, int i, const rl::MovieRatings& r, int64_t k);

// Moves the staged entries to their users' slots; releases the staging and the cursors.
void scatter_staged(PackRun& run);

// Each user's block by movie index, each movie's block by dense user id, both ascending,
// as the index quicksort leaves them.
void sort_user_blocks(PackRun& run);
void sort_movie_blocks(PackRun& run);

}  // namespace pack
