// The dataset's fixed counts, as the programs have them compiled in.
#pragma once

#include <cstdint>

namespace rl {

constexpr int32_t full_movies = 17770;
constexpr int32_t full_users = 480189;
constexpr int32_t full_ratings = 100480507;
constexpr int32_t max_raw_user = 2649429;
constexpr int32_t full_qualifying_movies = 17470;
constexpr int32_t full_qualifying_queries = 2817131;

}  // namespace rl
