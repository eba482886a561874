// The hand-made model whose every value the fit tests work out:
//   category 1: movies 1, 2 in bin 1, movie 3 in bin 2; category 2: movie 1 in bin 2,
//   movie 3 in bin 3; user 1 rates 4, 5, 1; user 2 rates movies 1 and 3 with 3 and has
//   category 2 not usable.
#pragma once

#include "bin_test_reference.h"

inline BinModel hand_model() {
  BinModel d;
  d.A = 3, d.U = 2, d.N = 2;
  d.BINSCORE = {1, 1, 2, 2, 0, 3};
  d.UEND = {0, 3, 5};
  d.UMOVIE = {0, 1, 2, 3, 1, 3};
  d.USTARS = {0, 4, 5, 1, 3, 3};
  d.USERSCORE = {10, 20, 5, -1};
  return d;
}
