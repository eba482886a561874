// make_dataset on small shapes: the files it writes are read back by a plain reader
// here and checked line by line against the layout and the requested counts.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "small_disk.h"
#include "test_support.h"

using namespace ratinglab;

namespace {

// Expected counts that check_dataset compares against, in initializer order. For example, {30000,
// 400, 900, 300} means 30000 training ratings, 400 distinct rating users, 900 qualifying pairs and
// 300 movie headers in qualifying.txt.
struct Shape {
  uint64_t ratings, users, queries, qual_movies;
};

// Pads the movie number to seven digits, so 42 gives "training_set/mv_0000042.txt". The 27
// characters and the terminator fit in 40 bytes.
std::string movie_file(int m) {
  char name[40];
  std::snprintf(name, sizeof name, "training_set/mv_%07d.txt", m);
  return name;
}

// Splits on LF; the text must end with LF and hold no CR.
std::vector<std::string> lines_of(const std::string& text, const std::string& what) {
  std::vector<std::string> lines;
  EXPECT_FALSE(text.empty()) << what;
  EXPECT_EQ(text.find('\r'), std::string::npos) << what;
  // After the failed expectation, empty text yields no lines, so callers see an empty vector
  // rather than one empty line.
  if (text.empty()) return lines;
  EXPECT_EQ(text.back(), '\n') << what;
  size_t start = 0;
  // Each line excludes its LF. Text after the last LF is dropped, so "a\nb" yields only "a", and
  // the back() expectation above reports it.
  for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
    lines.push_back(text.substr(start, lf - start));
  return lines;
}

// A decimal number without sign or leading zero, or -1.
long long number(const std::string& s) {
  // The 12-digit cap keeps v far inside long long. "0" alone gives 0, while "007" gives -1.
  if (s.empty() || s.size() > 12 || (s[0] == '0' && s.size() > 1)) return -1;
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

long long movie_header(const std::string& line) {
  // A header is digits and a colon, so "17:" gives 17. A user line without the colon gives -1,
  // which is how both file walks tell headers from entries.
  if (line.size() < 2 || line.back() != ':') return -1;
  return number(line.substr(0, line.size() - 1));
}

bool good_user(const std::string& s) {
  // The -1 that number() returns for malformed text falls below 1, so the same range test rejects
  // it.
  long long id = number(s);
  return id >= 1 && id <= 2649429;
}

// YYYY-MM-DD, a real day between 1999-11-11 and 2005-12-31.
bool good_date(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  // The digit check comes before std::stoi, so the conversions below never see a non-digit.
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
  static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return false;
  // February gains a day only in leap years: 2004-02-29 passes, while 2005-02-29 and 1900-02-29
  // fail.
  if (d > len[m - 1] + (m == 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) return false;
  // Fixed-width, zero-padded dates order as strings, so plain comparison checks the range.
  return s >= "1999-11-11" && s <= "2005-12-31";
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  // Empty fields are kept, so "a,,b" gives three fields and a line with no comma gives one.
  for (size_t c; (c = line.find(',', start)) != std::string::npos; start = c + 1) f.push_back(line.substr(start, c - start));
  f.push_back(line.substr(start));
  return f;
}

using Pair = std::pair<long long, long long>;  // (movie, user)

// Reads a whole dataset back and checks every rule of its layout and the shape.
void check_dataset(const std::string& out, const Shape& shape) {
  // Holds every (movie, user) pair of the training files. Probe entries must be in it, and
  // qualifying pairs must not.
  std::set<Pair> training;
  std::set<long long> users;
  uint64_t ratings = 0;
  for (int m = 1; m <= 17770; ++m) {
    std::string name = movie_file(m);
    // An ASSERT failure here returns from check_dataset only; the calling test keeps going to its
    // next case.
    ASSERT_TRUE(file_exists(out + "/" + name)) << name;
    auto lines = lines_of(read_file(out + "/" + name), name);
    ASSERT_FALSE(lines.empty()) << name;
    ASSERT_EQ(lines[0], std::to_string(m) + ":") << name;
    for (size_t i = 1; i < lines.size(); ++i) {
      auto f = fields(lines[i]);
      ASSERT_EQ(f.size(), 3u) << name << ": " << lines[i];
      ASSERT_TRUE(good_user(f[0])) << name << ": " << lines[i];
      ASSERT_TRUE(f[1].size() == 1 && f[1][0] >= '1' && f[1][0] <= '5') << name << ": " << lines[i];
      ASSERT_TRUE(good_date(f[2])) << name << ": " << lines[i];
      // insert reports false for a pair already present, so a user appearing twice in one movie
      // file fails here.
      ASSERT_TRUE(training.insert({m, number(f[0])}).second) << name << ": user twice: " << lines[i];
      users.insert(number(f[0]));
      ++ratings;
    }
  }
  EXPECT_EQ(ratings, shape.ratings);
  EXPECT_EQ(users.size(), shape.users);

  // probe.txt: movies ascending, each followed by users whose rating is in training.
  auto probe = lines_of(read_file(out + "/probe.txt"), "probe.txt");
  std::set<Pair> probed;
  long long movie = 0;
  for (auto& line : probe) {
    // Headers must rise strictly, so each movie appears at most once in probe.txt and in ascending
    // order.
    if (long long m = movie_header(line); m >= 0) {
      ASSERT_GT(m, movie) << "probe.txt: " << line;
      ASSERT_LE(m, 17770);
      movie = m;
      continue;
    }
    ASSERT_GT(movie, 0) << "probe.txt: user before any movie";
    ASSERT_TRUE(good_user(line)) << "probe.txt: " << line;
    ASSERT_TRUE(training.count({movie, number(line)})) << "probe.txt: not a training rating: " << movie << " " << line;
    ASSERT_TRUE(probed.insert({movie, number(line)}).second) << "probe.txt: twice: " << line;
  }
  // With 30000 ratings, the probe must hold more than 240 and fewer than 600 pairs.
  EXPECT_GT(probed.size(), ratings * 8 / 1000);  // about 1.4%
  EXPECT_LT(probed.size(), ratings * 20 / 1000);

  // qualifying.txt and its answers: the same movies and users, line for line.
  auto queries = lines_of(read_file(out + "/qualifying.txt"), "qualifying.txt");
  auto answers = lines_of(read_file(out + "/qualifying_answers.txt"), "qualifying_answers.txt");
  // Equal line counts let index i pair each query with its answer line.
  ASSERT_EQ(queries.size(), answers.size());
  std::set<Pair> asked;
  uint64_t movies = 0, in_movie = 0;
  movie = 0;
  for (size_t i = 0; i < queries.size(); ++i) {
    if (long long m = movie_header(queries[i]); m >= 0) {
      ASSERT_EQ(answers[i], queries[i]);
      ASSERT_GT(m, movie) << "qualifying.txt: " << queries[i];
      ASSERT_LE(m, 17770);
      // A new header is accepted only if the previous movie got at least one query. The check
      // after the loop covers the last movie.
      ASSERT_TRUE(movie == 0 || in_movie > 0) << "qualifying.txt: movie without queries: " << movie;
      // Switching movies resets the per-movie query count and counts one more qualifying movie.
      movie = m, in_movie = 0, ++movies;
      continue;
    }
    ASSERT_GT(movie, 0) << "qualifying.txt: query before any movie";
    auto q = fields(queries[i]), a = fields(answers[i]);
    ASSERT_EQ(q.size(), 2u) << queries[i];
    ASSERT_EQ(a.size(), 2u) << answers[i];
    ASSERT_TRUE(good_user(q[0]) && good_date(q[1])) << queries[i];
    ASSERT_EQ(a[0], q[0]);
    ASSERT_TRUE(a[1].size() == 1 && a[1][0] >= '1' && a[1][0] <= '5') << answers[i];
    // Qualifying pairs must be absent from training, yet each queried user must have at least one
    // training rating.
    ASSERT_FALSE(training.count({movie, number(q[0])})) << "qualifying pair in training: " << movie << " " << q[0];
    ASSERT_TRUE(asked.insert({movie, number(q[0])}).second) << "qualifying pair twice: " << queries[i];
    ASSERT_TRUE(users.count(number(q[0]))) << "query for a user without ratings: " << q[0];
    ++in_movie;
  }
  EXPECT_TRUE(movie == 0 || in_movie > 0);
  EXPECT_EQ(asked.size(), shape.queries);
  EXPECT_EQ(movies, shape.qual_movies);

  auto titles = lines_of(read_file(out + "/movie_titles.txt"), "movie_titles.txt");
  ASSERT_EQ(titles.size(), 17770u);
  for (size_t i = 0; i < titles.size(); ++i) {
    auto f = fields(titles[i]);
    // At least three fields, because a title may itself contain commas and split further.
    ASSERT_GE(f.size(), 3u) << titles[i];
    // Line i must describe movie i + 1, so the titles run 1..17770 without gaps.
    EXPECT_EQ(f[0], std::to_string(i + 1));
    long long year = number(f[1]);
    EXPECT_TRUE(year >= 1890 && year <= 2005) << titles[i];
    EXPECT_FALSE(f[2].empty()) << titles[i];
  }
}

// Concatenates every output file in a fixed order, so one string comparison covers the whole
// dataset. The "|" after each file keeps "ab"+"c" from equalling "a"+"bc".
std::string all_bytes(const std::string& out) {
  std::string s;
  for (int m = 1; m <= 17770; ++m) s += read_file(out + "/" + movie_file(m)) + "|";
  for (const char* f : {"probe.txt", "qualifying.txt", "qualifying_answers.txt", "movie_titles.txt"})
    s += read_file(out + "/" + f) + "|";
  return s;
}

TEST(MakeDataset, LayoutAndExactCounts) {
  struct Case {
    std::vector<std::string> args;
    Shape shape;
  };
  const Case cases[] = {
      {{"--ratings", "30000", "--users", "400", "--queries", "900", "--qualifying-movies", "300", "--seed", "5"},
       {30000, 400, 900, 300}},
      // Defaults scale users and queries with the ratings: 480189 and 2817131 times
      // 100000 / 100480507, rounded; every query then on a movie of its own.
      {{"--ratings", "100000"}, {100000, 478, 2804, 2804}},
      // Few users, many ratings each: most movies are rated by nearly everyone, so the
      // queries have to find the few users left.
      {{"--ratings=40000", "--users=3", "--queries=6000", "--qualifying-movies=4000"}, {40000, 3, 6000, 4000}},
  };
  for (const Case& c : cases) {
    // Names the case by its second argument: "30000", "100000", or "--users=3" for the case
    // written with equals signs.
    SCOPED_TRACE(c.args[1]);
    TempDir dir;
    // The output folder comes first, then the case's options.
    std::vector<std::string> args = {dir / "out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run_program("make_dataset", dir.path, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    check_dataset(dir / "out", c.shape);
  }
}

TEST(MakeDataset, SameSeedSameBytesWhateverTheThreads) {
  TempDir dir;
  const std::vector<std::string> shape = {"--ratings", "20000", "--users", "300", "--queries", "700"};
  // Uses EXPECT rather than ASSERT, since the lambda must return the bytes it read.
  auto run = [&](const std::string& name, const std::string& seed, const std::string& threads) {
    std::vector<std::string> args = {dir / name, "--seed", seed, "--threads", threads};
    args.insert(args.end(), shape.begin(), shape.end());
    RunResult r = run_program("make_dataset", dir.path, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return all_bytes(dir / name);
  };
  // b repeats a exactly; c changes only the thread count; d changes the seed and must differ.
  std::string a = run("a", "7", "1");
  EXPECT_EQ(run("b", "7", "1"), a);
  EXPECT_EQ(run("c", "7", "3"), a);
  EXPECT_NE(run("d", "8", "2"), a);
}

TEST(MakeDataset, BadOptionsStopWithStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},                                                // no output folder
      {"OUT", "--bogus"},
      {"OUT", "-x"},
      {"OUT", "second"},
      {"OUT", "--ratings"},                              // value missing
      {"OUT", "--ratings", "12x"},
      {"OUT", "--ratings", "-5"},
      {"OUT", "--ratings", "0"},
      {"OUT", "--ratings", "100", "--users", "101"},     // a user without a rating
      {"OUT", "--ratings", "100", "--users", "0"},
      {"OUT", "--ratings", "100000", "--users", "2"},    // more than two users can rate
      {"OUT", "--ratings", "100", "--users", "2649430"},
      {"OUT", "--ratings", "1000", "--queries", "10", "--qualifying-movies", "11"},
      {"OUT", "--ratings", "1000", "--queries", "10", "--qualifying-movies", "0"},
      {"OUT", "--ratings", "1000", "--qualifying-movies", "17771"},
      {"OUT", "--ratings", "10", "--users", "1", "--queries", "17761"},  // no room beside the ratings
      {"OUT", "--threads", "0"},
  };
  for (const auto& args : cases) {
    TempDir dir;
    std::string joined;
    // Joins the arguments for the trace; the empty case traces as "".
    for (auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    RunResult r = run_program("make_dataset", dir.path, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // rfind at position 0 tests for a prefix only.
    EXPECT_EQ(r.err.rfind("make_dataset: ", 0), 0u) << r.err;
    // Requires exactly one LF, at the end. An empty err would pass this line alone, since size() -
    // 1 wraps to npos, but the prefix check above rules that out.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    // A rejected command line must not create the output folder.
    EXPECT_FALSE(file_exists(dir / "OUT"));
  }
}

TEST(MakeDataset, HelpAndWriteFailure) {
  TempDir dir;
  // Help goes to stdout with status 0, unlike the option errors, which go to stderr with status 2.
  RunResult help = run_program("make_dataset", dir.path, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: make_dataset OUT", 0), 0u);
  EXPECT_EQ(help.err, "");

  // The output folder cannot be made under a plain file: status 3, not success.
  write_file(dir / "plain", "x");
  // A folder cannot be created beneath a regular file, so making the output folder fails.
  RunResult r = run_program("make_dataset", dir.path, {dir / "plain/out", "--ratings", "1000"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err.rfind("make_dataset: ", 0), 0u) << r.err;
}

}  // namespace

namespace {

// The whole dataset of a folder, or "" when a file of it is missing.
std::string dataset_bytes(const std::string& out) {
  // Only movie_titles.txt is checked before all_bytes reads every file of the folder.
  if (!file_exists(out + "/movie_titles.txt")) return "";
  return all_bytes(out);
}

}  // namespace

TEST(MakeDataset, SameBytesForOneWorkerAndThree) {
  TempDir dir;
  std::map<std::string, std::string> got;
  for (const char* workers : {"1", "3"}) {
    // Here the worker count comes from RATINGLAB_THREADS rather than from --threads.
    RunResult r = run_program("make_dataset", dir.path, {dir / workers, "--ratings", "50000", "--seed", "3"},
                              {{"RATINGLAB_THREADS", workers}});
    ASSERT_EQ(r.status, 0) << r.err;
    got[workers] = all_bytes(dir / workers);
  }
  // EXPECT_TRUE on == keeps a failure from printing both whole datasets.
  EXPECT_TRUE(got["1"] == got["3"]);
}

TEST(MakeDataset, RerunReplacesTheDatasetAndLeavesOtherEntries) {
  TempDir dir;
  const std::string out = dir / "out";
  auto run = [&](const char* seed) {
    RunResult r = run_program("make_dataset", dir.path, {out, "--ratings", "20000", "--seed", seed});
    EXPECT_EQ(r.status, 0) << r.err;
  };
  run("1");
  // A file the program never writes, placed between the runs, must survive the rerun untouched.
  write_file(out + "/notes.txt", "mine");
  run("2");
  // Every file of the first run is replaced: the same bytes as the seed in a fresh folder.
  TempDir fresh;
  // A fresh run with seed 2 shows that no file of the seed-1 run survived the rerun.
  RunResult r = run_program("make_dataset", fresh.path, {fresh / "out", "--ratings", "20000", "--seed", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(all_bytes(fresh / "out") == all_bytes(out));
  EXPECT_EQ(read_file(out + "/notes.txt"), "mine");
  // Exactly these six entries, so neither a staging folder nor a temporary file is left behind.
  EXPECT_EQ(list_folder(out), (std::vector<std::string>{"movie_titles.txt", "notes.txt", "probe.txt",
                                                         "qualifying.txt", "qualifying_answers.txt",
                                                         "training_set"}));
  EXPECT_EQ(list_folder(out + "/training_set").size(), 17770u);
}

TEST(MakeDataset, FullDiskLeavesTheEarlierDatasetWhole) {
  // 17770 small movie files take a 4 KiB page each (73 MB): one dataset fits on 100 MB,
  // a second one beside it does not.
  for (SmallDisk::Kind kind : SmallDisk::kinds()) {
    SCOPED_TRACE(SmallDisk::name(kind));
    TempDir dir;
    // A disk of 100 << 20 = 104857600 bytes, made once for each kind SmallDisk offers.
    SmallDisk disk(dir / "disk", 100 << 20, kind);
    const std::string out = dir / "disk/out";
    auto run = [&](const std::string& folder, const char* seed) {
      return run_program("make_dataset", dir.path, {folder, "--ratings", "20000", "--seed", seed},
                         disk.env());
    };
    RunResult first = run(out, "1");
    ASSERT_EQ(first.status, 0) << first.err;
    // Captured so the failed second run can be compared byte for byte.
    const std::string before = dataset_bytes(out);

    RunResult r = run(out, "2");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line, whatever the workers
    // The error line carries the system's text for a full disk.
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_TRUE(dataset_bytes(out) == before);
    // No staged file is left anywhere on the small disk.
    EXPECT_EQ(temporaries_under(dir / "disk"), std::vector<std::string>{});

    // A folder the failed run made is gone again.
    r = run(dir / "disk/new", "2");
    // The first dataset now fills the disk, so a run into a folder that does not exist yet fails
    // too.
    EXPECT_EQ(r.status, 3);
    EXPECT_FALSE(file_exists(dir / "disk/new"));
    // The folder that failed run created is removed, leaving only "out".
    EXPECT_EQ(list_folder(dir / "disk"), std::vector<std::string>{"out"});
  }
}

TEST(MakeDataset, StopSignalLeavesTheEarlierDatasetWhole) {
  TempDir dir;
  const std::string out = dir / "out";
  RunResult first = run_program("make_dataset", dir.path, {out, "--ratings", "20000"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string before = dataset_bytes(out);

  // A larger run on several workers, stopped while its movie files are being written.
  const std::string exe = program_path("make_dataset");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("RATINGLAB_THREADS", "3", 1);
    // The child sends stdout and stderr to /dev/null and sets three workers before exec.
    // _exit(127) runs only if execl returns.
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(exe.c_str(), exe.c_str(), out.c_str(), "--ratings", "3000000", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // exec keeps the child's pid, so the staging folder inside the output folder is named by pid.
  const std::string staged = out + "/.make_dataset.tmp-" + std::to_string(pid) + "/training_set";
  bool writing = false;
  // Polls up to 30000 times at 1 ms intervals until the staged training_set holds at least 1000
  // entries. The error_code form keeps the iterator from throwing while the folder does not exist
  // yet.
  for (int i = 0; i < 30000 && !writing; ++i) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(staged, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
      ++n;
    writing = n >= 1000;
    if (!writing) ::usleep(1000);
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(writing) << "the run ended before its files were being written";
  // Expects a normal exit with 128 + SIGTERM (143 where SIGTERM is 15), not death by the signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  EXPECT_TRUE(dataset_bytes(out) == before);
  // The stopped run's staging folder is gone as well.
  EXPECT_EQ(temporaries_under(dir.path), std::vector<std::string>{});
}
