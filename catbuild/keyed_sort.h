// The keyed quicksort: its arrangement of equal keys is part of the builder's
// behaviour (it decides which of two equally scored categories a user joins first and
// which of two equally distant candidates joins a category), so it is exact.
#pragma once

#include <cstdint>

namespace cb {

// Single-precision keys (non-negative) with int32 companions, positions lo..hi.
void quicksort_keyed(float* keys, int32_t* companions, int64_t lo, int64_t hi);
// The same sort, but only ranges that reach position `limit` are sorted, so positions
// lo..limit end as a full sort would leave them.
void quicksort_keyed_prefix(float* keys, int32_t* companions, int64_t lo, int64_t hi,
                            int64_t limit);
// One row of int32 scores compared as unsigned (at most 256 entries), uint8 companions.
void quicksort_keyed(int32_t* keys, uint8_t* companions, int64_t lo, int64_t hi);

// The same sort of one row (at most 256 entries), done only as far as it is read:
// ready(k) makes positions from..k final, as the whole sort would leave them.
// Positions before `from` are never read, so ranges that lie wholly before it are
// left unsorted; ranges that lie wholly after k wait. A position's final entry depends
// only on the ranges that contain it, so this gives the same entries.
class LazyRowSort {
public:
  LazyRowSort(int32_t* keys, uint8_t* companions, int64_t lo, int64_t hi, int64_t from);
  void ready(int64_t k);

private:
  int32_t* keys_;
  uint8_t* comp_;
  int64_t from_;
  int top_ = 0;
  struct Range {
    int64_t a, b;
  } stack_[258];  // pending ranges, the leftmost on top
};

}  // namespace cb
