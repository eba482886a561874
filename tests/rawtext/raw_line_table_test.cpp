// The raw line forms of the movie files, each run through both readers of raw sets:
// pack_training and prepare_inputs must accept and refuse exactly the same lines, with
// the same exit status and the same stderr line (bad bytes escaped), so a raw set that
// packs also prepares.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "day_number.h"
#include "test_support.h"

using ratinglab::read_file;
using ratinglab::RunResult;
using ratinglab::run_program;
using ratinglab::TempDir;

namespace {

// A raw set in download/, with pack_training's working folder work/ (whose data/ it
// fills) and prepare_inputs run from the same folder on "../download", so both name a
// movie file by the same path.
struct Site {
  TempDir root;
  // Lays out the tree both programs read: each movie file under download/training_set, plus the
  // probe, qualifying and title lists created empty, so the movie files are the only content.
  explicit Site(const std::map<int, std::string>& movies) {
    ratinglab::make_dirs(root / "download/training_set");
    ratinglab::make_dirs(root / "work/data");
    ratinglab::make_dirs(root / "c");
    for (const auto& [m, bytes] : movies) ratinglab::write_file(root / ("download/" + file(m)), bytes);
    for (const char* list : {"probe.txt", "qualifying.txt", "movie_titles.txt"})
      ratinglab::write_file(root / ("download/" + std::string(list)), "");
  }
  // Zero-pads the movie to seven digits, e.g. movie 12 gives training_set/mv_0000012.txt; the same
  // name forms the path expected in refusal messages.
  static std::string file(int movie) {
    char name[40];
    std::snprintf(name, sizeof name, "training_set/mv_%07d.txt", movie);
    return name;
  }
  RunResult pack() { return run_program("pack_training", root / "work"); }
  // RATINGLAB_DRIVE_C points drive C at the tree's c/ folder, which is why the prepared files are
  // read from c/ratinglab/dataset.
  RunResult prepare() {
    return run_program("prepare_inputs", root / "work", {"../download"}, {{"RATINGLAB_DRIVE_C", root / "c"}});
  }
  std::string packed(const char* name) { return read_file(root / ("work/data/" + std::string(name))); }
  std::string prepared(const char* name) { return read_file(root / ("c/ratinglab/dataset/" + std::string(name))); }
};

// Reads the bytes as an array of T in host byte order; bytes past the last whole T are dropped, so
// 7 bytes give 3 int16 values.
template <class T>
std::vector<T> values(const std::string& bytes) {
  std::vector<T> v(bytes.size() / sizeof(T));
  std::memcpy(v.data(), bytes.data(), v.size() * sizeof(T));
  return v;
}

// Raw ids whose entry in a table indexed by raw id 1..2649429 is not `absent`.
std::set<int32_t> present_users(const std::string& table, int32_t absent) {
  std::set<int32_t> users;
  std::vector<int32_t> v = values<int32_t>(table);
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i] != absent) users.insert(static_cast<int32_t>(i + 1));
  return users;
}

// Narrows the day number to the int16 that sdates.dat holds.
int16_t day(int y, int m, int d) { return static_cast<int16_t>(rl::day_number(y, m, d)); }

struct Accepted {
  const char* form;
  std::string file;  // movie 1
  std::set<int32_t> users;
  std::vector<uint8_t> stars;  // in line order (users ascend in line order here)
  std::vector<int16_t> days;
};

// The expected values show how loose fields read: 2.5 gives star 2 and 3.5 gives 4 (halves go to
// the even neighbour), &H1F gives user 31, and 1999-11-11 and 1998-10-01 are days 406 and 0. A
// foreign header, a line without comma and a blank line are passed over without refusal.
const std::vector<Accepted>& accepted() {
  static const std::vector<Accepted> rows = {
      {"blanks around the fields", "1:\n 1393298 ,  4 ,  2004-12-13 \n", {1393298}, {4}, {day(2004, 12, 13)}},
      {"CR LF lines", "1:\r\n5,3,2005-01-02\r\n9,1,1999-11-11\r\n", {5, 9}, {3, 1}, {day(2005, 1, 2), 406}},
      {"a last line without line end", "1:\n5,3,2005-01-02\n9,1,1998-10-01", {5, 9}, {3, 1}, {day(2005, 1, 2), 0}},
      {"the header of another movie, a line without comma, a blank line",
       "7:\nhello\n\n5,3,2005-01-02\n", {5}, {3}, {day(2005, 1, 2)}},
      {"signs, halves, hexadecimal", "1:\n+13,2.5,2005-01-02\n&H1F,3.5,2004-02-29\n", {13, 31}, {2, 4},
       {day(2005, 1, 2), day(2004, 2, 29)}},
      {"the highest raw user id", "1:\n2649429,5,2005-12-31\n", {2649429}, {5}, {2648}},
  };
  return rows;
}

struct Refused {
  const char* form;
  std::map<int, std::string> files;
  int movie;             // the file the message names
  std::string message;   // after "PROGRAM: ../download/training_set/mv_NNNNNNN.txt: "
};

const std::vector<Refused>& refused() {
  static const std::vector<Refused> rows = {
      {"an impossible date", {{1, "1:\n5,3,2005-02-31\n"}}, 1,
       "date at line 2: \"2005-02-31\" (expected a calendar date YYYY-MM-DD)"},
      {"month 13", {{1, "1:\n5,3,2005-13-01\n"}}, 1,
       "date at line 2: \"2005-13-01\" (expected a calendar date YYYY-MM-DD)"},
      {"a two-digit year", {{1, "1:\n5,3,05-01-02\n"}}, 1,
       "date at line 2: \"05-01-02\" (expected a calendar date YYYY-MM-DD)"},
      {"one comma", {{1, "1:\n5,3\n"}}, 1,
       "rating line at line 2: \"5,3\" (expected raw user id, star value and date separated by two commas)"},
      {"three commas", {{1, "1:\n5,3,2005-01-02,4\n"}}, 1,
       "rating line at line 2: \"5,3,2005-01-02,4\" (expected raw user id, star value and date separated by "
       "two commas)"},
      {"user 0", {{1, "1:\n0,3,2005-01-02\n"}}, 1, "raw user id at line 2: \"0\" (expected 1..2649429)"},
      {"a user beyond the raw ids", {{1, "1:\n2649430,3,2005-01-02\n"}}, 1,
       "raw user id at line 2: \"2649430\" (expected 1..2649429)"},
      {"star 6", {{1, "1:\n5,6,2005-01-02\n"}}, 1, "star value at line 2: \"6\" (expected 1..5)"},
      {"star 0.4", {{1, "1:\n5,0.4,2005-01-02\n"}}, 1, "star value at line 2: \"0.4\" (expected 1..5)"},
      {"a CR inside a field", {{1, "1:\n5,x\r,2005-01-02\n"}}, 1, "star value at line 2: \"x\\r\" (expected 1..5)"},
      {"a tab before the date", {{1, "1:\n5,3,\t2005-01-02\n"}}, 1,
       "date at line 2: \"\\t2005-01-02\" (expected a calendar date YYYY-MM-DD)"},
      {"control and high bytes", {{1, "1:\n5,3,2005-01-0\x01\xe9\\\n"}}, 1,
       "date at line 2: \"2005-01-0\\x01\\xe9\\\\\" (expected a calendar date YYYY-MM-DD)"},
      {"a long field, cut", {{1, "1:\n5,3,2005-01-02" + std::string(60, '7') + "\n"}}, 1,
       "date at line 2: \"2005-01-02" + std::string(50, '7') + "...\" (expected a calendar date YYYY-MM-DD)"},
      {"a bad line after CR LF lines", {{1, "1:\r\n5,3,2005-01-02\r\n6,3,2005-02-30\r\n"}}, 1,
       "date at line 3: \"2005-02-30\" (expected a calendar date YYYY-MM-DD)"},
      {"a cut last line", {{1, "1:\n5,3,2005-01-02\n6,3,2005-01-0"}}, 1,
       "date at line 3: \"2005-01-0\" (expected a calendar date YYYY-MM-DD)"},
      {"the lower of two bad movies", {{1, "1:\n5,3,2005-01-02\n"}, {2, "2:\n5,9,2005-01-02\n"},
                                       {3, "3:\n5,3\n"}}, 2,
       "star value at line 2: \"9\" (expected 1..5)"},
  };
  return rows;
}

// Strips the leading "program: "; when it is missing the whole text comes back tagged, so the
// comparison fails and shows what was printed instead.
std::string without_program(const std::string& err, const std::string& program) {
  std::string head = program + ": ";
  return err.rfind(head, 0) == 0 ? err.substr(head.size()) : "(no \"" + head + "\") " + err;
}

// Both programs must exit with status 2 and the same single stderr line, and a refusal must leave
// neither pack_training's longuserids.dat nor prepare_inputs' userdata1.dat behind.
void expect_refused(Site& site, int movie, const std::string& message) {
  std::string line = "../download/" + Site::file(movie) + ": " + message + "\n";
  RunResult pack = site.pack();
  EXPECT_EQ(pack.status, 2);
  EXPECT_EQ(without_program(pack.err, "pack_training"), line);
  RunResult prepare = site.prepare();
  EXPECT_EQ(prepare.status, 2);
  EXPECT_EQ(without_program(prepare.err, "prepare_inputs"), line);
  EXPECT_FALSE(ratinglab::file_exists(site.root / "work/data/longuserids.dat"));
  EXPECT_FALSE(ratinglab::file_exists(site.root / "c/ratinglab/dataset/userdata1.dat"));
}

}  // namespace

TEST(RawLineTable, BothReadersAcceptTheSameLines) {
  for (const Accepted& row : accepted()) {
    SCOPED_TRACE(row.form);
    // A fresh tree per row, so no row sees another row's output.
    Site site({{1, row.file}});
    RunResult pack = site.pack();
    ASSERT_EQ(pack.status, 0) << pack.err;
    RunResult prepare = site.prepare();
    ASSERT_EQ(prepare.status, 0) << prepare.err;
    EXPECT_EQ(pack.err, "");
    EXPECT_EQ(prepare.err, "");
    EXPECT_EQ(present_users(site.packed("longuserids.dat"), -1), row.users);
    EXPECT_EQ(present_users(site.prepared("shortuserids2.dat"), 0), row.users);
    EXPECT_EQ(values<uint8_t>(site.packed("ratingmovie.dat")), row.stars);
    EXPECT_EQ(values<uint8_t>(site.prepared("scores.dat")), row.stars);
    // Day numbers are compared for pack_training's sdates.dat only; prepare_inputs is checked on
    // users and stars.
    EXPECT_EQ(values<int16_t>(site.packed("sdates.dat")), row.days);
  }
}

// Each row gets its own tree; expect_refused runs pack_training before prepare_inputs on it.
TEST(RawLineTable, BothReadersRefuseTheSameLinesWithTheSameMessage) {
  for (const Refused& row : refused()) {
    SCOPED_TRACE(row.form);
    Site site(row.files);
    expect_refused(site, row.movie, row.message);
  }
}

// The rating that brings a 480190th distinct user is refused where it stands, before a
// bad line later in the same file.
TEST(RawLineTable, BothReadersRefuseThe480190thUser) {
  std::string first = "1:\n";
  // Raw ids 5, 10, ..., 2400945: 480189 distinct users, all within 1..2649429.
  for (int k = 1; k <= 480189; ++k) first += std::to_string(k * 5) + ",3,2005-01-02\n";
  Site site({{1, first}, {2, "2:\n5,3,2005-01-02\n2649000,1,2005-01-02\n6,9,2005-01-02\n"}});
  expect_refused(site, 2,
                 "raw user id at line 3: \"2649000\" (a 480190th distinct user; the tables hold 480189)");
}
