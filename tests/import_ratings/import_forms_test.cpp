// import_ratings over the forms in which rating sets are published: one small set of
// ratings written in each form must give exactly the raw files of its plain form; the
// rating scales, the larger sets and the bad files each have their table.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "prepare_support.h"

using namespace ratinglab;
using prep::movie_file_name;

namespace {

// Runs the built import_ratings program in dir, so the file names in args are relative to that
// folder; the RunResult carries the exit status and both output streams.
RunResult run_import(const std::string& dir, std::vector<std::string> args) {
  return run_program("import_ratings", dir, args);
}

// One rating of the set below; star is a whole star 1..5, which the 1..10 form also uses to index
// its table of values.
struct Given {
  int user, movie, star, day;  // day: days after 2001-01-01
};

// Two users with five ratings each, on distinct days, so the split takes a query and a
// probe rating from each.
const std::vector<Given> given = {
    {1, 10, 4, 0}, {1, 20, 3, 1}, {1, 30, 5, 2}, {1, 40, 1, 3}, {1, 50, 2, 4},
    {2, 10, 5, 5}, {2, 30, 2, 6}, {2, 50, 4, 7}, {2, 60, 3, 8}, {2, 20, 1, 9},
};

// Unix seconds: 978307200 is 2001-01-01 00:00 UTC, plus the day and one hour per user number, so
// user 2 on day 5 gives 978307200 + 432000 + 7200 = 978746400; the added hours stay within the UTC
// day, so the date form names the same day.
std::string seconds(const Given& g) { return std::to_string(978307200LL + g.day * 86400LL + 3600LL * g.user); }

// The same day as YYYY-MM-DD in January 2001, with the day of the month padded to two digits: day
// 0 gives 2001-01-01, day 9 gives 2001-01-10.
std::string date(const Given& g) {
  std::string day = std::to_string(1 + g.day);
  return "2001-01-" + std::string(2 - day.size(), '0') + day;
}

// The set written line by line after a head (which may be empty).
std::string written(const std::string& head, const std::function<std::string(const Given&)>& line) {
  // The head comes first, then one line per rating in the order of given, so every form lists the
  // same ratings in the same order.
  std::string s = head;
  for (const Given& g : given) s += line(g);
  return s;
}

std::string u(const Given& g) { return std::to_string(g.user); }
std::string m(const Given& g) { return std::to_string(g.movie); }
std::string r(const Given& g) { return std::to_string(g.star); }

// name labels the trace when a form fails, file is the whole text written to form.txt, and options
// are appended after the two paths.
struct Form {
  const char* name;
  std::string file;
  std::vector<std::string> options;
};

// Every form writes the same ten ratings at the same times; only the layout, the spelling of
// values and the reading options change, so each must give the raw files of the plain form.
std::vector<Form> forms() {
  return {
      {"columns in another order",
       written("movieId,userId,rating,timestamp\n", [](auto& g) { return m(g) + "," + u(g) + "," + r(g) + "," + seconds(g) + "\n"; }),
       {}},
      {"other spellings, any case, a column to ignore, tabs",
       written("Score\tUSER_ID\tgenre\titem\tTime\n",
               [](auto& g) { return r(g) + ".0\t" + u(g) + "\tDrama\t" + m(g) + "\t" + seconds(g) + "\n"; }),
       {}},
      {"no header: the first line is a rating",
       written("", [](auto& g) { return u(g) + "," + m(g) + "," + r(g) + "," + seconds(g) + "\n"; }), {}},
      {"the :: form", written("", [](auto& g) { return u(g) + "::" + m(g) + "::" + r(g) + "::" + seconds(g) + "\n"; }), {}},
      {"semicolons, a quoted header", written("'user';\"movie\";rating;timestamp\n", [](auto& g) { return u(g) + ";" + m(g) + ";" + r(g) + ";" + seconds(g) + "\n"; }), {}},
      {"a byte-order mark, CR LF and no last line end",
       [] {
         // Opens with the UTF-8 byte-order mark before the header and ends every line with CR LF.
         std::string s = written("\xef\xbb\xbfuserId,movieId,rating,timestamp\r\n",
                                 [](auto& g) { return u(g) + "," + m(g) + "," + r(g) + "," + seconds(g) + "\r\n"; });
         // Drops the final CR LF so the last rating has no line end.
         return s.substr(0, s.size() - 2);
       }(),
       {}},
      {"quoted fields and blanks",
       written("\"userId\",\"movieId\",\"rating\",\"timestamp\"\n",
               [](auto& g) { return std::string(1, '"') + u(g) + "\", " + m(g) + " ,\"" + r(g) + "\",\"" + seconds(g) + "\"\n"; }),
       {}},
      {"--columns names the order of a headerless file",
       written("", [](auto& g) { return seconds(g) + "\t" + m(g) + "\t" + u(g) + "\t" + r(g) + "\n"; }),
       {"--columns", "timestamp,item,user,rating"}},
      {"--sep given", written("", [](auto& g) { return u(g) + ";" + m(g) + ";" + r(g) + ";" + seconds(g) + "\n"; }),
       {"--sep", ";"}},
      {"milliseconds", written("", [](auto& g) { return u(g) + "," + m(g) + "," + r(g) + "," + seconds(g) + "042\n"; }), {}},
      {"dates", written("", [](auto& g) { return u(g) + "," + m(g) + "," + r(g) + "," + date(g) + "\n"; }), {}},
      {"a 1..10 scale mapped without rounding",
       written("", [](auto& g) {
         // Index 0 is never used because stars start at 1; each value lands exactly on its star
         // when 1..10 is mapped linearly onto 1..5, as the scale cases below show: 3.25 gives 1 +
         // 2.25 × 4/9 = 2, so nothing is rounded.
         static const char* const ten[] = {"", "1", "3.25", "5.5", "7.75", "10"};
         return u(g) + "," + m(g) + "," + ten[g.star] + "," + seconds(g) + "\n";
       }),
       {"--scale", "1:10"}},
  };
}

}  // namespace

TEST(ImportForms, EveryFormGivesTheRawFilesOfThePlainForm) {
  TempDir t;
  write_file(t / "plain.csv", written("userId,movieId,rating,timestamp\n", [](auto& g) {
               return u(g) + "," + m(g) + "," + r(g) + "," + seconds(g) + "\n";
             }));
  RunResult plain = run_import(t.path, {"plain.csv", "plain"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  // Movie ids 10..60 become 1..6 in id order; each user's latest rating becomes a query and the
  // next latest a probe rating that stays in training, so 10 ratings give 8 training (2 probe) and
  // 2 qualifying.
  EXPECT_EQ(plain.out, "10 ratings of 6 movies: 8 training (2 of them probe), 2 qualifying\n");
  const auto expected = prep::folder_files(t / "plain");
  // Movie 10 became movie 1: user 1 gave it 4 stars on day 0 and user 2 gave it 5 stars on day 5.
  EXPECT_EQ(expected.at(movie_file_name(1)), "1:\n1,4,2001-01-01\n2,5,2001-01-06\n");
  // User 2's latest is day 9 on movie 20 (now 2) and user 1's latest is day 4 on movie 50 (now 5);
  // each query keeps its date.
  EXPECT_EQ(expected.at("qualifying.txt"), "2:\n2,2001-01-10\n5:\n1,2001-01-05\n");
  // The next latest ratings are user 1's movie 40 (now 4) and user 2's movie 60 (now 6).
  EXPECT_EQ(expected.at("probe.txt"), "4:\n1\n6:\n2\n");

  for (const Form& f : forms()) {
    SCOPED_TRACE(f.name);
    // Clears the previous form's output so each form's files are judged alone.
    std::filesystem::remove_all(t / "raw");
    write_file(t / "form.txt", f.file);
    std::vector<std::string> args = {"form.txt", "raw"};
    args.insert(args.end(), f.options.begin(), f.options.end());
    RunResult r = run_import(t.path, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plain.out);
    EXPECT_TRUE(prep::folder_files(t / "raw") == expected);
  }
}

TEST(ImportForms, ScalesMapOntoWholeStarsRoundingHalfUp) {
  struct Case {
    const char* ratings;  // one per line, by users 1, 2, 3, ... of movie 1
    std::vector<std::string> options;
    const char* stars;    // in user order
    const char* report;   // the stderr line ("" = none)
  };
  // In the second case 0.5 rounds up to 1 and 3.49 down to 3, every value but 5.0 moves, and the
  // mean goes from 17.49/6 = 2.9150 to 19/6 = 3.1667; with --scale -10:10 the value -2 maps to 1 +
  // 8 × 4/20 = 2.6 and rounds up to 3.
  const Case cases[] = {
      {"1 2 3 4 5", {}, "12345", ""},
      {"0.5 1.5 2.5 3.49 4.5 5.0", {}, "123355",
       "import_ratings: 5 of 6 ratings rounded half up to whole stars; mean 2.9150 before, 3.1667 after\n"},
      {"1 2 3 4 5 6 7 8 9 10", {"--scale", "1:10"}, "1122334455",
       "import_ratings: ratings on the scale 1..10 mapped onto 1..5; 8 of 10 ratings rounded half up to whole "
       "stars; mean 5.5000 before, 3.0000 after\n"},
      {"0 0.5 1 1.5 4", {"--scale=0:4"}, "12235",
       "import_ratings: ratings on the scale 0..4 mapped onto 1..5; 2 of 5 ratings rounded half up to whole "
       "stars; mean 1.4000 before, 2.6000 after\n"},
      {"-10 -2 0 10", {"--scale", "-10:10"}, "1335",
       "import_ratings: ratings on the scale -10..10 mapped onto 1..5; 1 of 4 ratings rounded half up to whole "
       "stars; mean -0.5000 before, 3.0000 after\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratings);
    TempDir t;
    // Each rating goes to movie 1 at time 0, so the raw file lists the users in order, each rating
    // dated 1970-01-01.
    std::string csv = "user,item,rating,timestamp\n", want = "1:\n";
    std::istringstream ratings(c.ratings);
    std::string rating;
    for (int user = 1; ratings >> rating; ++user) {
      csv += std::to_string(user) + ",1," + rating + ",0\n";
      // c.stars[user - 1] is a single char, so each star is appended as one digit.
      want += std::to_string(user) + "," + c.stars[user - 1] + ",1970-01-01\n";
    }
    write_file(t / "r.csv", csv);
    std::vector<std::string> args = {"r.csv", "raw"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult r = run_import(t.path, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.report);
    EXPECT_EQ(read_file(t / ("raw/" + movie_file_name(1))), want);
  }
}

// 17772 movies: movies 3, 17771 and 17772 have one rating, the others two; two must go,
// and of the three with fewest ratings the lowest id stays.
TEST(ImportForms, MoreThan17770MoviesKeepsTheMostRated) {
  TempDir t;
  std::string csv = "userId,movieId,rating,timestamp\n";
  // User 1 rates every movie 1..17772 and user 2 all but 3, 17771 and 17772, so there are 35541
  // ratings and those three movies have one each.
  for (int movie = 1; movie <= 17772; ++movie) {
    csv += "1," + std::to_string(movie) + ",4,0\n";
    if (movie != 3 && movie < 17771) csv += "2," + std::to_string(movie) + ",3,0\n";
  }
  write_file(t / "r.csv", csv);
  RunResult r = run_import(t.path, {"r.csv", "raw"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "import_ratings: r.csv: 17772 distinct movies; kept the 17770 with the most ratings (ties to the lower "
            "id), dropped 2 and their 2 ratings (--strict refuses instead)\n");
  // Dropping 17771 and 17772 removes their two ratings and leaves 35539 over movies 1..17770; two
  // of those are queries, so training holds 35537.
  EXPECT_EQ(r.out, "35539 ratings of 17770 movies: 35537 training (2 of them probe), 2 qualifying\n");
  std::string titles = read_file(t / "raw/movie_titles.txt");
  // Movie 3 stays under its own id, with the placeholder title used when no movies file is given.
  EXPECT_NE(titles.find("\n3,NULL,Movie 3\n"), std::string::npos);
  // rfind from size - 2 skips the final line end and finds the one before the last line, so this
  // is the last title: 17770 is the highest movie kept.
  EXPECT_EQ(titles.substr(titles.rfind('\n', titles.size() - 2) + 1), "17770,NULL,Movie 17770\n");
  EXPECT_FALSE(file_exists(t / ("raw/" + movie_file_name(17771))));
}

// 480191 users: user 480191 has two ratings, the others one; of those the lower ids stay.
TEST(ImportForms, MoreThan480189UsersKeepsTheMostActive) {
  TempDir t;
  std::string csv;
  csv.reserve(480192 * 16);
  // User u rates movie 1 + u % 50, so only movies 1..50, each with 3 stars at time 0.
  for (int user = 1; user <= 480191; ++user) csv += std::to_string(user) + "::" + std::to_string(1 + user % 50) + "::3::0\n";
  // A second rating by the last user, on a 51st movie, makes that user the most active.
  csv += "480191::77::5::0\n";
  write_file(t / "r.dat", csv);
  RunResult r = run_import(t.path, {"r.dat", "raw"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "import_ratings: r.dat: 480191 distinct users; kept the 480189 with the most ratings (ties to the lower "
            "id), dropped 2 and their 2 ratings (--strict refuses instead)\n");
  // Users 480189 and 480190 are the highest ids among those with one rating, so they go with their
  // ratings: 480192 lines less 2 gives 480190.
  EXPECT_EQ(r.out, "480190 ratings of 51 movies: 480190 training (0 of them probe), 0 qualifying\n");
  std::string all;
  for (int movie = 1; movie <= 51; ++movie) all += read_file(t / ("raw/" + movie_file_name(movie)));
  EXPECT_EQ(all.find("\n480189,"), std::string::npos);
  EXPECT_EQ(all.find("\n480190,"), std::string::npos);
  // User 480188 stays with its 3 stars, and user 480191 keeps its 5-star rating of movie 77.
  EXPECT_NE(all.find("\n480188,3,"), std::string::npos);
  EXPECT_NE(all.find("\n480191,5,"), std::string::npos);
  // With --strict, the first line that names a 480190th distinct user stops the run with status 2.
  r = run_import(t.path, {"r.dat", "raw2", "--strict"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "import_ratings: r.dat: userId at line 480190: 480190, expected at most 480189 distinct users\n");
}

TEST(ImportForms, BadFilesAndArgumentsStopBeforeAnyOutput) {
  struct Case {
    std::string file;
    std::vector<std::string> options;
    std::string message;  // the whole stderr line after "import_ratings: "
  };
  // Each message names the file, the field and the line; in the quoted line a tab appears as \t,
  // and the separator is named "tab".
  const Case cases[] = {
      {"userId,movieId,rating,timestamp\n1,2,3,0\n1,3,4\n", {},
       "r.txt: line at line 3: \"1,3,4\", expected 4 fields separated by \",\": userId,movieId,rating,timestamp"},
      {"1\t2\t3\t0\n1\t3\t4\t0\t9\n", {},
       "r.txt: line at line 2: \"1\\t3\\t4\\t0\\t9\", expected 4 fields separated by \"tab\": "
       "userId,movieId,rating,timestamp"},
      {"user,film,rating,when\n1,2,3,0\n", {},
       "r.txt: the header \"user,film,rating,when\" has no item or movie column (expected columns user, item or "
       "movie, rating or score, and timestamp or date, in any order and case)"},
      {"user,movie,rating,score,time\n", {},
       "r.txt: the header \"user,movie,rating,score,time\" names the rating or score twice (columns 3 and 4)"},
      {"1 2 3 0\n", {}, "r.txt: cannot tell the separator from line 1: \"1 2 3 0\" (expected a comma, a tab, a "
                         "semicolon or \"::\" between fields; or give --sep)"},
      {"1,2,3,0\n1,3,4,2005-01-01\n", {},
       "r.txt: timestamp at line 2: \"2005-01-01\", expected a Unix time as on line 1"},
      {"1,2,3,0\n1,3,3,yesterday\n", {},
       "r.txt: timestamp at line 2: \"yesterday\", expected Unix seconds or milliseconds, or a date YYYY-MM-DD"},
      {"1,2,7,0\n", {}, "r.txt: rating at line 1: \"7\", expected 0.5..5 (for another scale give --scale LO:HI)"},
      {"1,2,11,0\n", {"--scale", "1:10"}, "r.txt: rating at line 1: \"11\", expected a rating within the --scale given"},
      {"\"1,2,3,0\n", {}, "r.txt: line at line 1: \"\"1,2,3,0\", expected quotes that close before the separator"},
      {"userId,movieId,rating,timestamp\n", {}, "r.txt: holds no ratings"},
      {"1,2,3,0\n", {"--columns", "user,item,rating"},
       "r.txt: --columns \"user,item,rating\" has no timestamp or date column (expected columns user, item or "
       "movie, rating or score, and timestamp or date, in any order and case)"},
      {"1,2,3,0\n", {"--sep", "|"}, "--sep: not one of , tab ; :: : | (see --help)"},
      {"1,2,3,0\n", {"--scale", "5:1"}, "--scale: not LO:HI with LO below HI: 5:1 (see --help)"},
      {"1,2,3,0\n", {"--frobnicate"}, "unknown option --frobnicate (see --help)"},
      {"1,2,3,0\n", {"--movies"}, "--movies needs a value (see --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir t;
    write_file(t / "r.txt", c.file);
    std::vector<std::string> args = {"r.txt", "raw"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult r = run_import(t.path, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "import_ratings: " + c.message + "\n");
    // A refusal leaves no raw folder behind.
    EXPECT_FALSE(file_exists(t / "raw"));
  }
}

TEST(ImportForms, HelpAndVersionOpenNothing) {
  TempDir t;
  RunResult r = run_import(t.path, {"--help"});
  EXPECT_EQ(r.status, 0);
  // rfind from position 0 can only match at the start, so this checks that the usage line opens
  // the output.
  EXPECT_EQ(r.out.rfind("Usage: import_ratings RATINGS RAW_DIR [options]\n", 0), 0u);
  EXPECT_EQ(r.err, "");
  // -h after the paths still only prints the help: the missing ratings file is never read and no
  // raw folder appears.
  r = run_import(t.path, {"missing.csv", "raw", "-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(file_exists(t / "raw"));
  r = run_import(t.path, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("import_ratings ", 0), 0u);
  EXPECT_EQ(prep::count_lines(r.out), 1);
}
