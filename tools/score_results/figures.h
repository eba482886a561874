// The figures of an experiment: errors of predictions against true ratings, the two
// baselines (the global mean and the movie means of the training ratings), and the
// probe figures of an error report. Sums are kept in long double.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/prepared_inputs.h"

namespace score {

struct ErrorSums {
  int64_t count = 0;
  long double squared = 0, absolute = 0;
  void add(long double error) {
    ++count;
    squared += error * error;
    absolute += error < 0 ? -error : error;
  }
  long double rmse() const;
  long double mae() const;
};

// The training ratings' means: of all, and of each movie (a movie without training
// ratings takes the global mean).
struct TrainingMeans {
  explicit TrainingMeans(const rl::UserData& d);
  long double of_movie(int64_t movie) const;
  long double global = 0;
  int64_t movies_rated = 0;  // movies with at least one training rating
  std::vector<int64_t> count, sum;
};

// results.txt and both baselines on the same queries.
struct QualifyingFigures {
  ErrorSums results, global_mean, movie_mean;
  void add(const TrainingMeans& means, int64_t movie, double predicted, int star);
};

// The entries of an error report and their sum of squared (rounded) errors, from the
// counts of its "errorbyrating.txt".
struct ReportFigures {
  long double count = 0, squared = 0;
};
ReportFigures read_report(const std::string& errorbyrating_path);

// "probe RMSE: 1.1437 over 28036 entries" (nan when nothing was scored).
void print_report(const ReportFigures& f);
// The lines of results.txt beside the baselines.
void print_qualifying(const QualifyingFigures& q, const TrainingMeans& means);

// The prepared training ratings, read and checked (exit status 2 when unusable).
void read_training(const std::string& userdata_path, rl::UserData& d);

}  // namespace score
