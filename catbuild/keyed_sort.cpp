#include "keyed_sort.h"

#include <utility>
#include <vector>

namespace cb {

namespace {

// Lomuto partition around the middle element; returns where the pivot rests.
template <class K, class C, class Less>
int64_t partition(K* keys, C* comp, int64_t lo, int64_t hi, Less le) {
  int64_t p = lo + (hi - lo) / 2;
  K pivot = keys[p];
  std::swap(keys[p], keys[hi]);
  std::swap(comp[p], comp[hi]);
  int64_t store = lo;
  for (int64_t i = lo; i < hi; ++i) {
    if (le(keys[i], pivot)) {
      std::swap(keys[i], keys[store]);
      std::swap(comp[i], comp[store]);
      ++store;
    }
  }
  std::swap(keys[store], keys[hi]);
  std::swap(comp[store], comp[hi]);
  return store;
}

template <class K, class C, class Less>
void sort_ranges(K* keys, C* comp, int64_t lo, int64_t hi, Less le) {
  // Pending ranges; disjoint ranges may be taken in any order.
  std::vector<std::pair<int64_t, int64_t>> work;
  work.emplace_back(lo, hi);
  while (!work.empty()) {
    auto [a, b] = work.back();
    work.pop_back();
    if (b <= a) continue;
    int64_t s = partition(keys, comp, a, b, le);
    work.emplace_back(a, s - 1);
    work.emplace_back(s + 1, b);
  }
}

}  // namespace

void quicksort_keyed(float* keys, int32_t* companions, int64_t lo, int64_t hi) {
  sort_ranges(keys, companions, lo, hi, [](float a, float b) { return a <= b; });
}

void quicksort_keyed(int32_t* keys, uint8_t* companions, int64_t lo, int64_t hi) {
  LazyRowSort sort(keys, companions, lo, hi, lo);
  sort.ready(hi);
}

LazyRowSort::LazyRowSort(int32_t* keys, uint8_t* companions, int64_t lo, int64_t hi,
                         int64_t from)
    : keys_(keys), comp_(companions), from_(from) {
  if (hi > lo) stack_[top_++] = {lo, hi};
}

void LazyRowSort::ready(int64_t k) {
  const auto le = [](int32_t a, int32_t b) {
    return static_cast<uint32_t>(a) <= static_cast<uint32_t>(b);
  };
  while (top_ > 0 && stack_[top_ - 1].a <= k) {
    const Range r = stack_[--top_];
    if (r.b <= r.a || r.b < from_) continue;  // final, or never read
    const int64_t s = partition(keys_, comp_, r.a, r.b, le);
    stack_[top_++] = {s + 1, r.b};
    stack_[top_++] = {r.a, s - 1};
  }
}

void quicksort_keyed_prefix(float* keys, int32_t* comp, int64_t lo, int64_t hi,
                            int64_t limit) {
  // Each pending range carries a value no key in it exceeds (when known). A pivot
  // equal to that bound sends every key left: the pass then only swaps the pivot to
  // the end, which is done at once. Long runs of equal keys stay linear that way.
  struct Range {
    int64_t a, b;
    bool bounded;
    float bound;
  };
  std::vector<Range> work;
  work.push_back({lo, hi, false, 0.0f});
  while (!work.empty()) {
    Range r = work.back();
    work.pop_back();
    if (r.b <= r.a || r.a > limit) continue;  // nothing at or before limit changes
    int64_t p = r.a + (r.b - r.a) / 2;
    float pivot = keys[p];
    if (r.bounded && pivot >= r.bound) {
      std::swap(keys[p], keys[r.b]);
      std::swap(comp[p], comp[r.b]);
      work.push_back({r.a, r.b - 1, true, pivot});
      continue;
    }
    int64_t s = partition(keys, comp, r.a, r.b, [](float x, float y) { return x <= y; });
    work.push_back({s + 1, r.b, r.bounded, r.bound});
    work.push_back({r.a, s - 1, true, pivot});
  }
}

}  // namespace cb
