// A generated ratings file in the "1::10::5::978300760" form through a whole experiment
// (run_experiment --import). The runner passes no reading options, so the importer
// finds the separator and the usual column order by itself: the raw set the experiment
// imported must be byte for byte the one the same ratings give in the plain CSV form.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "prepare_support.h"
#include "test_support.h"

using namespace ratinglab;

namespace {

// 400 users rating 40..80 of 300 movies each, stars from a user and a movie bias.
void generate(std::string& colons, std::string& csv) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> movie_bias(301);
  for (double& b : movie_bias) b = unit(rng) * 2.0 - 1.0;
  csv = "userId,movieId,rating,timestamp\n";
  for (int user = 1; user <= 400; ++user) {
    double bias = unit(rng) * 2.0 - 1.0;
    int count = 40 + static_cast<int>(rng() % 41);
    int movie = 1 + static_cast<int>(rng() % 300);
    for (int k = 0; k < count; ++k, movie = movie % 300 + 1 + static_cast<int>(rng() % 3)) {
      if (movie > 300) movie -= 300;
      int star = static_cast<int>(3.4 + bias + movie_bias[movie] + unit(rng) * 1.2 - 0.6 + 0.5);
      star = star < 1 ? 1 : star > 5 ? 5 : star;
      std::string time = std::to_string(956703932 + user * 7919 + k * 86399);
      colons += std::to_string(user) + "::" + std::to_string(movie) + "::" + std::to_string(star) + "::" + time + "\n";
      csv += std::to_string(user) + "," + std::to_string(movie) + "," + std::to_string(star) + "," + time + "\n";
    }
  }
}

}  // namespace

TEST(ImportThroughExperiment, DoubleColonFileRunsAWholeExperiment) {
  for (const char* p : {"run_experiment", "import_ratings", "pack_training", "prepare_inputs", "catbuild_4",
                        "bin_test", "predict_qualifying", "errreport", "errreport_b", "score_results"})
    if (!file_exists(program_path(p))) GTEST_SKIP() << "needs " << p << ", which is not built";
  TempDir t;
  std::string colons, csv;
  generate(colons, csv);
  write_file(t / "ratings.dat", colons);
  write_file(t / "ratings.csv", csv);
  RunResult plain = run_program("import_ratings", t.path, {"ratings.csv", "plain"});
  ASSERT_EQ(plain.status, 0) << plain.err;

  RunResult r = run_program("run_experiment", t.path, {"--import", t / "ratings.dat", t / "exp"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(read_file(t / "exp/logs/01_import_ratings.log"), plain.out);
  EXPECT_TRUE(prep::folder_files(t / "exp/download") == prep::folder_files(t / "plain"));
  EXPECT_TRUE(file_exists(t / "exp/work/results.txt"));
  EXPECT_NE(r.out.find("probe RMSE"), std::string::npos) << r.out;
}
