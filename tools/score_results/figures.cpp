/*
 * Does the arithmetic behind the scores. ErrorSums accumulates squared and absolute errors.
 * TrainingMeans derives the global and per-movie means from the training ratings.
 * QualifyingFigures feeds each query into three ErrorSums at once, so results.txt and both
 * baselines are measured over the same queries. read_report sums an errorbyrating.txt, and the
 * print functions turn the sums into summary lines.
 */
#include "figures.h"

#include <cmath>
#include <cstdio>

#include "fail.h"
#include "text_lines.h"

namespace score {

// A zero count gives 0/0, which is nan.
long double ErrorSums::rmse() const { return std::sqrt(squared / count); }
long double ErrorSums::mae() const { return absolute / count; }

// Both vectors are indexed directly by movie id, hence NMOVIES + 1 entries; ratings are numbered
// from 1 to NRATINGS.
TrainingMeans::TrainingMeans(const rl::UserData& d) : count(d.NMOVIES + 1, 0), sum(d.NMOVIES + 1, 0) {
  int64_t total = 0;
  for (int64_t j = 1; j <= d.NRATINGS; ++j) {
    count[d.UMOVIE(j)] += 1;
    sum[d.UMOVIE(j)] += d.USTARS(j);
    total += d.USTARS(j);
  }
  // read_training refuses NRATINGS of 0, so the divisor is nonzero for data read through it.
  global = static_cast<long double>(total) / d.NRATINGS;
  for (int64_t c : count) movies_rated += c > 0;
}

long double TrainingMeans::of_movie(int64_t movie) const {
  // Example: a movie rated 4 and 5 gives 4.5; a movie with no rating gives the global mean.
  return count[movie] ? static_cast<long double>(sum[movie]) / count[movie] : global;
}

void QualifyingFigures::add(const TrainingMeans& means, int64_t movie, double predicted, int star) {
  results.add(predicted - star);  // in double, as results.txt has always been scored
  global_mean.add(means.global - star);
  movie_mean.add(means.of_movie(movie) - star);
}

void read_training(const std::string& userdata_path, rl::UserData& d) {
  rl::read_userdata(userdata_path, d);
  rl::check_userdata(userdata_path, d, d.NMOVIES);
  if (d.NRATINGS == 0) rl::fail_input(userdata_path + ": holds no training ratings");
}

// errorbyrating.txt lines: count, sum of squared errors, RMSE in hundredths, 100 x P,
// in 14-column zones.
ReportFigures read_report(const std::string& path) {
  const std::string text = read_text_file(path);
  Lines lines(text);
  std::string_view line;
  ReportFigures f;
  while (lines.next_filled(line)) {
    int64_t fields[4], n = 0;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      std::size_t b = i;
      while (i < line.size() && line[i] != ' ') ++i;
      // Reached only at the end of a line after trailing blanks, where the outer loop then stops.
      if (i == b) continue;
      if (n == 4) bad_line(path, lines.number, line, "expected four numbers");
      if (!whole_number(line.substr(b, i - b), fields[n++])) bad_line(path, lines.number, line, "not a count");
    }
    if (n != 4) bad_line(path, lines.number, line, "expected four numbers");
    // Only the count and the squared-error columns are summed; the other two are checked as whole
    // numbers and ignored.
    f.count += fields[0];
    f.squared += fields[1];
  }
  return f;
}

}  // namespace score

namespace score {

void print_report(const ReportFigures& f) {
  if (f.count == 0) {
    std::printf("probe RMSE: nan (no scored entries)\n");
    return;
  }
  std::printf("probe RMSE: %s over %.0Lf entries\n", fixed4(std::sqrt(f.squared / f.count)).c_str(), f.count);
}

void print_qualifying(const QualifyingFigures& q, const TrainingMeans& means) {
  std::printf("qualifying queries scored: %lld\n", static_cast<long long>(q.results.count));
  std::printf("RMSE of results.txt:       %s\n", fixed4(q.results.rmse()).c_str());
  std::printf("RMSE of the global mean:   %s (every prediction %s)\n", fixed4(q.global_mean.rmse()).c_str(),
              fixed4(means.global).c_str());
  std::printf("RMSE of the movie means:   %s\n", fixed4(q.movie_mean.rmse()).c_str());
}

}  // namespace score
