// Bad raw input stops prepare_inputs with one stderr line naming the file, the line and
// the value, exit status 2, and leaves the files of an earlier run whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "prepare_support.h"

using namespace ratinglab;
using prep::movie_file_name;

namespace {

// Prepares without error: the probe pairs (movie 1 user 7, movie 2 user 100) are training ratings,
// and the queries (movie 1 user 100, movie 2 user 7) name training users who did not rate that
// movie. Each bad case swaps one or two of its files.
prep::RawSet good_set() {
  return {
      {movie_file_name(1), "1:\n7,3,2005-01-02\n30,4,2001-05-05\n"},
      {movie_file_name(2), "2:\n30,2,2003-03-03\n100,1,2004-12-31\n"},
      {"probe.txt", "1:\n7\n2:\n100\n"},
      {"qualifying.txt", "1:\n100,2005-01-01\n2:\n7,2005-01-01\n"},
      {"movie_titles.txt", "1,2003,Alpha\n2,NULL,Beta\n"},
  };
}

// One refused raw set: the files it changes in good_set() and the start of the one stderr line
// expected for it.
struct BadCase {
  const char* file;     // file of good_set() to replace ("" = remove probe.txt)
  // New content for file; unused when file is empty.
  const char* bytes;
  const char* message;  // what the stderr line must hold after "prepare_inputs: RAW/"
  const char* file2 = nullptr;  // a second file to replace, if any
  const char* bytes2 = nullptr;
};

// Each message only has to open the stderr line, so some cases stop short of the expected range.
const BadCase bad_cases[] = {
    {"probe.txt", "1:\n7\n1:\n100\n", "probe.txt: probe rating at line 4: user 100 of movie 1"},
    {"probe.txt", "1:\n7\n0\n", "probe.txt: user id at line 3: 0, expected 1..2649429"},
    {"probe.txt", "17771:\n7\n", "probe.txt: movie id at line 1: 17771, expected 1..17770"},
    {"probe.txt", "7\n1:\n", "probe.txt: line at line 1: \"7\""},
    {"probe.txt", "1:\n7 \n", "probe.txt: line at line 2: \"7 \""},
    // The first bad line is named, whether its fault is its form or its rating.
    {"probe.txt", "1:\n7\n30\n100\n0\n", "probe.txt: probe rating at line 4: user 100 of movie 1"},
    {"probe.txt", "1:\n7\n30\n0\n100\n", "probe.txt: user id at line 4: 0"},
    {"qualifying.txt", "1:\n100,2005-01-01\n1:\r\n30,2005-01-01\r\n",
     "qualifying.txt: qualifying query at line 4: user 30 of movie 1"},
    {"qualifying.txt", "2:\n8,2005-01-01\n", "qualifying.txt: user id at line 2: 8, expected a user of the training set"},
    {"qualifying.txt", "0:\n7,2005-01-01\n", "qualifying.txt: movie id at line 1: 0"},
    {"qualifying.txt", "2:\n7\n", "qualifying.txt: line at line 2: \"7\""},
    {"qualifying.txt", "2:\n7,2005-01-01\n30,2005-01-01\n8\n",
     "qualifying.txt: qualifying query at line 3: user 30 of movie 2"},
    {"qualifying.txt", "2:\n2649430,2005-01-01\n", "qualifying.txt: user id at line 2: 2649430"},
    {"training_set/mv_0000002.txt", "2:\n2649430,2,2003-03-03\n",
     "training_set/mv_0000002.txt: raw user id at line 2: \"2649430\" (expected 1..2649429)"},
    {"training_set/mv_0000002.txt", "2:\n30,2\n", "training_set/mv_0000002.txt: rating line at line 2: \"30,2\""},
    {"training_set/mv_0000002.txt", "2:\n30,2,2003-03-03,x\n",
     "training_set/mv_0000002.txt: rating line at line 2: \"30,2,2003-03-03,x\""},
    {"training_set/mv_0000002.txt", "2:\n30,6,2003-03-03\n",
     "training_set/mv_0000002.txt: star value at line 2: \"6\" (expected 1..5)"},
    {"training_set/mv_0000002.txt", "2:\n30,2,2003-03-03\n100,1,2004-12-31\n30,5,2004-01-01\n",
     "training_set/mv_0000002.txt: user id at line 4: 30"},
    // Ratings met twice in two movies: the lower movie is named, at its later line.
    {"training_set/mv_0000002.txt", "2:\n30,2,2003-03-03\n30,1,2004-12-31\n",
     "training_set/mv_0000001.txt: user id at line 4: 7", "training_set/mv_0000001.txt",
     "1:\n7,3,2005-01-02\n30,4,2001-05-05\n7,1,2005-01-02\n"},
    {"movie_titles.txt", "1;2003;Alpha\n", "movie_titles.txt: line at line 1: \"1;2003;Alpha\""},
    {"movie_titles.txt", "17771,2003,Alpha\n", "movie_titles.txt: movie id at line 1: 17771"},
    {"movie_titles.txt", "1,19x5,Alpha\n", "movie_titles.txt: year at line 1: \"19x5\""},
    {"", "", "probe.txt: cannot be read"},
};

}  // namespace

// A clean run first leaves an earlier set of outputs. Each bad case, with 1 and with 3 workers,
// must then fail with status 2 and leave those files and the dataset folder's listing as they
// were.
TEST(PrepareInputs, BadInputStopsBeforeAnyOutput) {
  prep::Tree t;
  prep::write_raw(t.raw(), good_set());
  ASSERT_EQ(prep::run_prepare(t).status, 0);
  const auto before = prep::prepared_files(t);
  for (const BadCase& c : bad_cases)
    for (const char* workers : {"1", "3"}) {
      SCOPED_TRACE(std::string(c.message) + " with workers " + workers);
      // Clearing the raw folder keeps files of the previous case from carrying over, so a file
      // left out of the set is really absent.
      std::filesystem::remove_all(t.raw());
      prep::RawSet raw = good_set();
      // An empty file name is the case with no probe.txt at all.
      if (*c.file) raw[c.file] = c.bytes; else raw.erase("probe.txt");
      if (c.file2) raw[c.file2] = c.bytes2;
      prep::write_raw(t.raw(), raw);
      RunResult r = prep::run_prepare(t, {{"RATINGLAB_THREADS", workers}});
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(prep::count_lines(r.err), 1) << r.err;
      // rfind at position 0 matches only at the start: the line must begin with the program name,
      // the raw folder and the message.
      EXPECT_EQ(r.err.rfind("prepare_inputs: " + t.raw() + "/" + c.message, 0), 0u) << r.err;
      EXPECT_TRUE(prep::prepared_files(t) == before);
      std::size_t files = 0;
      // Counting every entry catches a temporary or extra file left beside the prepared ones.
      for (const auto& e : std::filesystem::directory_iterator(t.drive_c() + "/ratinglab/dataset"))
        ++files, (void)e;
      EXPECT_EQ(files, prep::dataset_file_names.size());  // no temporary file left
    }
}

// The rating that brings a 480190th distinct user stops the run where it stands, in
// movie order, before a bad line met later and after one met earlier.
TEST(PrepareInputs, A480190thUserIsRefused) {
  // Movie 1 is rated by 480189 users with raw ids 5, 10, ... 2400945. In movie 2, user 5 is known,
  // but 2649000 lies beyond that range and is the 480190th distinct user.
  std::string first = "1:\n";
  for (int k = 1; k <= 480189; ++k) first += std::to_string(k * 5) + ",3,2005-01-02\n";
  const std::string too_many =
      "training_set/mv_0000002.txt: raw user id at line 3: \"2649000\" (a 480190th distinct "
      "user; the tables hold 480189)";
  struct Case {
    const char* movie2;
    const char* movie3;
    std::string message;
  };
  const Case cases[] = {
      {"2:\n5,3,2005-01-02\n2649000,1,2005-01-02\n", "3:\n5,3,2005-01-02\n", too_many},
      {"2:\n5,3,2005-01-02\n2649000,1,2005-01-02\n", "3:\n5,9,2005-01-02\n", too_many},
      {"2:\n5,9,2005-01-02\n2649000,1,2005-01-02\n", "3:\n5,3,2005-01-02\n",
       "training_set/mv_0000002.txt: star value at line 2: \"9\" (expected 1..5)"},
  };
  prep::Tree t;
  for (const Case& c : cases)
    for (const char* workers : {"1", "3"}) {
      SCOPED_TRACE(c.message + " with workers " + workers);
      std::filesystem::remove_all(t.raw());
      prep::write_raw(t.raw(), {{movie_file_name(1), first},
                                {movie_file_name(2), c.movie2},
                                {movie_file_name(3), c.movie3},
                                {"probe.txt", ""},
                                {"qualifying.txt", ""},
                                {"movie_titles.txt", ""}});
      RunResult r = prep::run_prepare(t, {{"RATINGLAB_THREADS", workers}});
      EXPECT_EQ(r.status, 2);
      // Exact match: the message is the whole of stderr, one line with its newline.
      EXPECT_EQ(r.err, "prepare_inputs: " + t.raw() + "/" + c.message + "\n");
    }
}

// A regular file where the dataset link belongs makes the output step fail with status 3, and
// probe.dat is not written.
TEST(PrepareInputs, FileInPlaceOfTheDatasetLinkIsAFailedOutput) {
  prep::Tree t;
  prep::write_raw(t.raw(), good_set());
  write_file(t.work() + "/dataset", "x");
  RunResult r = prep::run_prepare(t);
  EXPECT_EQ(r.status, 3);
  EXPECT_FALSE(file_exists(t.work() + "/probe.dat"));
}
