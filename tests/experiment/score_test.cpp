// score_results on fixtures small enough to check by hand: the summary figures, and
// the record of an experiment (summary.json, predictions.csv) with the pairing of its
// query files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "json_reader.h"
#include "test_support.h"

using namespace ratinglab;

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Two users: user 1 rated movie 1 with 5 and movie 2 with 3, user 2 movie 1 with 4
// and movie 3 with 1: global mean 3.25, movie 1 mean 4.5, movie 4 unrated.
std::string two_users() {
  // Three little-endian arrays joined together: six 32-bit integers, four 16-bit movie numbers and
  // four 8-bit star values. The movie and star arrays pair up position by position as the ratings
  // above, e.g. movie 1 with 5, so the global mean is 13 / 4 = 3.25.
  return le_bytes<int32_t>({17770, 4, 2, 0, 2, 4}) + le_bytes<uint16_t>({1, 2, 1, 3}) +
         le_bytes<uint8_t>({5, 3, 4, 1});
}

// Queries grouped under movie lines: movie 1 asks users 7 and 9 (actual 4 and 2), and movie 4 asks
// user 7 (actual 5).
const char ANSWERS[] = "1:\n7,4\n9,2\n4:\n7,5\n";

}  // namespace

// score_results qualifying must print the scored count and three RMSE figures, and exit 2 on
// results that do not line up with the answers; score_results report must print the pooled probe
// RMSE.
TEST(ScoreResults, QualifyingFiguresAndReportRmse) {
  TempDir t;
  write_file(t / "userdata1.dat", two_users());
  write_file(t / "answers.txt", ANSWERS);
  // The results file uses CRLF line ends while the answers use LF, so both forms must be read.
  write_file(t / "results.txt", "1:\r\n4.00\r\n3.00\r\n4:\r\n2.00\r\n");
  RunResult r = run_program("score_results", t.path,
                            {"qualifying", "results.txt", "answers.txt", "userdata1.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  // results: (0 + 1 + 9) / 3; global: (0.75^2 + 1.25^2 + 1.75^2) / 3; movie means:
  // (0.5^2 + 2.5^2 + 1.75^2) / 3, movie 4 falling back to the global mean.
  EXPECT_EQ(r.out,
            "qualifying queries scored: 3\n"
            "RMSE of results.txt:       1.8257\n"
            "RMSE of the global mean:   1.3150 (every prediction 3.2500)\n"
            "RMSE of the movie means:   1.7854\n");

  struct Bad {
    std::string results, message;
  };
  // Each broken results file is scored against the same answers: one that stops early, one with a
  // movie line unlike the answers', one with a prediction that is not a number, and one with a
  // line past the last query.
  const std::vector<Bad> bad = {
      {"1:\r\n4.00\r\n", "results.txt: ends at line 2"},
      {"1:\r\n4.00\r\n3.00\r\n5:\r\n2.00\r\n", "results.txt: line 4: 5:: expected the movie line 4:"},
      {"1:\r\n4.00\r\nx\r\n4:\r\n2.00\r\n", "results.txt: line 3: x: not a number"},
      {"1:\r\n4.00\r\n3.00\r\n4:\r\n2.00\r\n1.00\r\n", "results.txt: line 6: 1.00: more lines"},
  };
  for (const Bad& b : bad) {
    write_file(t / "results.txt", b.results);
    RunResult e = run_program("score_results", t.path,
                              {"qualifying", "results.txt", "answers.txt", "userdata1.dat"});
    EXPECT_EQ(e.status, 2) << b.message;
    EXPECT_TRUE(contains(e.err, b.message)) << e.err;
  }

  // Two rating cells: 4 entries with squares 9 at K = 100, 2 entries with 0 at K = 300.
  write_file(t / "errorbyrating.txt",
             "4             9              150          100\r\n"
             "2             0              0            300\r\n");
  // The cells are pooled: sqrt((9 + 0) / (4 + 2)) = sqrt(1.5) = 1.2247 over 6 entries.
  RunResult rep = run_program("score_results", t.path, {"report", "errorbyrating.txt"});
  ASSERT_EQ(rep.status, 0) << rep.err;
  EXPECT_EQ(rep.out, "probe RMSE: 1.2247 over 6 entries\n");
}

namespace {

// An experiment folder as the runner leaves it before its last step, with the two
// users above, three queries and two reports.
struct ExperimentFixture {
  ExperimentFixture() {
    for (const char* d : {"download", "work", "drive_c/ratinglab/dataset", "logs", "reports/errreport",
                          "reports/errreport_b"})
      make_dirs(exp / d);
    write_file(exp / "drive_c/ratinglab/dataset/userdata1.dat", two_users());
    // One probe movie with two ratings: PROBE_MOVIES, PROBE_COUNT, PEND, PMOVIE, PUSER, PSTARS.
    write_file(exp / "work/probe.dat",
               le_bytes<int32_t>({1, 2, 0, 2, 1, 0, 1, 2}) + le_bytes<uint8_t>({3, 4}));
    // The same user and movie pairs as ANSWERS, each with a date in place of a rating, so queries,
    // answers and results can be paired line by line.
    write_file(exp / "download/qualifying.txt", "1:\n7,2005-01-01\n9,2005-01-02\n4:\n7,2005-01-03\n");
    write_file(exp / "download/qualifying_answers.txt", ANSWERS);
    // Results 4, 2, 4 against actual ratings 4, 2, 5 give an RMSE of sqrt(1/3) = 0.5774 and an MAE
    // of 1/3.
    write_file(exp / "work/results.txt", "1:\r\n4.00\r\n2.00\r\n4:\r\n4.00\r\n");
    write_file(exp / "reports/errreport/errorbyrating.txt",
               "4             9              150          100\r\n"
               "2             0              0            300\r\n");
    // A report whose only cell has zero entries: its probe RMSE is printed as nan and recorded as
    // null, with probe_count 0.
    write_file(exp / "reports/errreport_b/errorbyrating.txt", "0             0              0            100\r\n");
    // Two step records of five tab-separated fields; the second uses "-" for the program and the
    // peak memory, and both become null in summary.json.
    write_file(exp / "logs/steps.tsv",
               "make_dataset\tmake_dataset\t0\t0.500\t1048576\ncopy_members_1_to_2\t-\t0\t0.001\t-\n");
    // A large run prints the squared error in exponent form.
    write_file(exp / "logs/10_bin_test.log", " 9500\r\n 0.9531803     1.816971e+006       1999852\r\n");
  }
  // Everything after "--" is the command line recorded in summary.json: four words, the third
  // holding a quote, a backslash and a newline, and the fourth a lone 0xff byte that is not UTF-8.
  RunResult run() {
    return run_program("score_results", t.path,
                       {"experiment", exp.path, "--source", "import", "--path", "/data/ratings.csv", "--seed", "7",
                        "--start", "random", "--refine", "catbuild_4", "--means", "catbuild_2", "--bin-test-log",
                        exp / "logs/10_bin_test.log", "--", "run_experiment", "--import", "a \"b\"\\c\n", "\xff"});
  }
  // Two separate temporary folders: t is the scorer's working folder, and exp is the experiment
  // folder it reads and writes.
  TempDir t, exp;
};

}  // namespace

// One scoring run of the fixture must print every report and figure, write predictions.csv, and
// record in summary.json the command line, data counts, seed, steps and figures.
TEST(ScoreResults, ExperimentRecordHoldsTheFactsStepsAndFigures) {
  ExperimentFixture f;
  RunResult r = f.run();
  ASSERT_EQ(r.status, 0) << r.err;
  // results: errors 0, 0, -1; global mean: -0.75, 1.25, -1.75; movie means: 0.5, 2.5,
  // and -1.75 for the unrated movie 4.
  EXPECT_EQ(r.out,
            "report errreport (weights.dat):\n"
            "probe RMSE: 1.2247 over 6 entries\n"
            "report errreport_b (weightsb.dat):\n"
            "probe RMSE: nan (no scored entries)\n"
            "training RMSE of bin_test: 0.9532 over 1999852 ratings\n"
            "qualifying queries scored: 3\n"
            "RMSE of results.txt:       0.5774\n"
            "RMSE of the global mean:   1.3150 (every prediction 3.2500)\n"
            "RMSE of the movie means:   1.7854\n"
            "results.txt RMSE 0.5774: beats the global mean (1.3150), beats the movie means (1.7854)\n");
  // One row per query in qualifying order, with the prediction as written in results.txt and the
  // actual rating from the answers.
  EXPECT_EQ(read_file(f.exp / "predictions.csv"), "user,movie,prediction,actual\n7,1,4.00,4\n9,1,2.00,2\n7,4,4.00,5\n");

  const Json j = parse_json(read_file(f.exp / "summary.json"));
  EXPECT_EQ(j["schema"].text, "1");
  const Json& words = j["command_line"];
  ASSERT_EQ(words.items.size(), 4u);
  EXPECT_EQ(words.items[2].text, "a \"b\"\\c\n");
  EXPECT_EQ(words.items[3].text, "\xEF\xBF\xBD");  // not UTF-8: the replacement character
  const Json& data = j["data"];
  EXPECT_EQ(data["path"].text, "/data/ratings.csv");
  std::vector<std::string> counts;
  // The counts are compared as written text: 4 ratings, 2 users and 3 movies from userdata1.dat, 2
  // probe ratings and 3 queries.
  for (const char* k : {"ratings", "users", "movies", "probe", "queries"}) counts.push_back(data[k].text);
  EXPECT_EQ(counts, (std::vector<std::string>{"4", "2", "3", "2", "3"}));
  EXPECT_TRUE(data["answers_known"].boolean);
  EXPECT_EQ(j["builders"]["grow"].kind, Json::Null);
  EXPECT_EQ(j["seed"].text, "7");
  const Json& steps = j["steps"];
  // Three steps: the two from steps.tsv and a third for score_results itself, whose peak memory
  // must be a positive number; the seconds field 0.500 is recorded as 0.5.
  ASSERT_EQ(steps.items.size(), 3u);
  EXPECT_EQ(steps.items[0]["peak_memory_bytes"].text, "1048576");
  EXPECT_EQ(steps.items[0]["seconds"].text, "0.5");
  EXPECT_EQ(steps.items[1]["program"].kind, Json::Null);
  EXPECT_EQ(steps.items[1]["peak_memory_bytes"].kind, Json::Null);
  EXPECT_EQ(steps.items[2]["name"].text, "score_results");
  EXPECT_GT(steps.items[2]["peak_memory_bytes"].number, 0);

  const Json& fig = j["figures"];
  EXPECT_EQ(fig["bin_test_training_rmse"].text, "0.9531803");
  // sqrt(1.5) is the pooled figure of the errreport cells, the same 1.2247 that is printed.
  EXPECT_DOUBLE_EQ(fig["reports"]["errreport"]["probe_rmse"].number, std::sqrt(1.5));
  EXPECT_EQ(fig["reports"]["errreport_b"]["probe_rmse"].kind, Json::Null);
  EXPECT_EQ(fig["reports"]["errreport_b"]["probe_count"].text, "0");
  EXPECT_DOUBLE_EQ(fig["results"]["rmse"].number, std::sqrt(1.0 / 3));
  EXPECT_DOUBLE_EQ(fig["results"]["mae"].number, 1.0 / 3);
  // Global mean MAE is (0.75 + 1.25 + 1.75) / 3 = 1.25, and movie means MAE is (0.5 + 2.5 + 1.75)
  // / 3 = 4.75 / 3.
  EXPECT_DOUBLE_EQ(fig["baselines"]["global_mean"]["mae"].number, 1.25);
  EXPECT_DOUBLE_EQ(fig["baselines"]["movie_mean"]["mae"].number, 4.75 / 3);
  EXPECT_TRUE(fig["beats"]["global_mean"].boolean);
  EXPECT_TRUE(fig["beats"]["movie_mean"].boolean);
}

// Without the answers file, the scorer still succeeds but records no figure that needs answers;
// when the query files disagree, it exits 2 and writes neither summary.json nor predictions.csv.
TEST(ScoreResults, ExperimentWithoutAnswersOrWithFilesThatDisagree) {
  {
    ExperimentFixture f;
    std::filesystem::remove(f.exp / "download/qualifying_answers.txt");
    write_file(f.exp / "work/results.txt", "1:\r\n4.00\r\n3.00\r\n4:\r\n2.00\r\n");
    RunResult r = f.run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.out, "RMSE of results.txt")) << r.out;
    // With no answers, the actual column of each row is left empty.
    EXPECT_EQ(read_file(f.exp / "predictions.csv"), "user,movie,prediction,actual\n7,1,4.00,\n9,1,3.00,\n7,4,2.00,\n");
    const Json j = parse_json(read_file(f.exp / "summary.json"));
    EXPECT_FALSE(j["data"]["answers_known"].boolean);
    for (const char* k : {"results", "baselines", "beats"}) EXPECT_EQ(j["figures"][k].kind, Json::Null) << k;
  }
  struct Bad {
    std::string file, text, message;
  };
  // Respectively: an answer for user 8 where qualifying lists user 9, answers that end before
  // movie 4, a results movie line that differs, and a qualifying user id that does not parse.
  const std::vector<Bad> bad = {
      {"download/qualifying_answers.txt", "1:\n7,4\n8,2\n4:\n7,5\n",
       "qualifying_answers.txt: line 3: 8,2: expected the user 9 of "},
      {"download/qualifying_answers.txt", "1:\n7,4\n9,2\n", "qualifying_answers.txt: ends where "},
      {"work/results.txt", "1:\r\n4.00\r\n2.00\r\n5:\r\n4.00\r\n", "results.txt: line 4: 5:: expected the movie line 4:"},
      {"download/qualifying.txt", "1:\nx7,2005-01-01\n9,2005-01-02\n4:\n7,2005-01-03\n",
       "qualifying.txt: line 2: x7,2005-01-01: expected a user id"},
  };
  for (const Bad& b : bad) {
    ExperimentFixture f;
    write_file(f.exp / b.file, b.text);
    RunResult r = f.run();
    EXPECT_EQ(r.status, 2) << b.message;
    EXPECT_TRUE(contains(r.err, b.message)) << r.err;
    EXPECT_FALSE(file_exists(f.exp / "summary.json"));
    EXPECT_FALSE(file_exists(f.exp / "predictions.csv"));
  }
}
