// movie_rmse before it computes: packed views missing, empty, or of a length that does
// not fit N (the length of ratingmovie.dat) stop it with exit 2, naming the file, before
// any table is sized or any output written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"
#include "test_support.h"

using namespace ratinglab;
using namespace rmse_test;

namespace {

const char* const views[] = {"ratinguser.dat", "moviestarts.dat", "userids.dat",
                             "ratingmovie.dat", "userstarts.dat", "movieids.dat"};

// A working folder with a good view set of 60 ratings and the outputs of an earlier run.
struct Site {
  TempDir dir;
  Site() {
    std::vector<Rating> r;
    for (int32_t u = 0; u < 12; ++u)
      for (int32_t m = 0; m < 5; ++m) r.push_back({u, m, 1 + (u + m) % 5});
    write_views(dir, make_run(movie_rmse::full_shape(), r));
    write_file(dir / "data/rmse.dat", "previous");
    write_file(dir / "testresults.txt", "old");
  }
  std::string at(const std::string& name) const { return dir / ("data/" + name); }
  RunResult run() const { return run_program("movie_rmse", dir.path); }
};

}  // namespace

TEST(MovieRmseInputs, MissingOrEmptyViews) {
  for (const char* name : views)
    for (bool empty : {false, true}) {
      SCOPED_TRACE(std::string(name) + (empty ? " empty" : " missing"));
      Site s;
      if (empty)
        write_file(s.at(name), "");
      else
        std::filesystem::remove(s.at(name));
      const auto before = folder_state(s.dir.path);
      RunResult r = s.run();
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "movie_rmse: data/" + std::string(name) +
                           (empty ? " is empty" : " is missing") + "; it is written by pack_training\n");
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(folder_state(s.dir.path), before);
    }
}

// Each view of a length that its layout does not give. A damaged ratingmovie.dat sizes
// nothing: the next view's length gives it away (or N is beyond what the start tables
// count), so the run stays small.
TEST(MovieRmseInputs, ViewsOfTheWrongLength) {
  struct Case {
    const char* file;
    int64_t length;  // new length; a negative value is added to the current one
    const char* message;
  };
  const Case cases[] = {
      {"userids.dat", -1, "data/userids.dat: N 60 gives 240 bytes, the file holds 239"},
      {"movieids.dat", 122, "data/movieids.dat: N 60 gives 120 bytes, the file holds 122"},
      {"ratinguser.dat", -1, "data/ratinguser.dat: N 60 gives 60 bytes, the file holds 59"},
      {"moviestarts.dat", -4, "data/moviestarts.dat: movies 17770 gives 71084 bytes, the file holds 71080"},
      {"userstarts.dat", 1920764, "data/userstarts.dat: users 480189 gives 1920760 bytes, the file holds 1920764"},
      {"ratingmovie.dat", 61, "data/userids.dat: N 61 gives 244 bytes, the file holds 240"},
      {"ratingmovie.dat", 2000000000, "data/userids.dat: N 2000000000 gives 8000000000 bytes, the file holds 240"},
      {"ratingmovie.dat", 3000000000, "data/ratingmovie.dat: length N holds 3000000000, expected 1..2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.length));
    Site s;
    const std::string path = s.at(c.file);
    const auto now = static_cast<int64_t>(std::filesystem::file_size(path));
    const int64_t length = c.length < 0 ? now + c.length : c.length;
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(length));
    const auto before = folder_state(s.dir.path);
    RunResult r = s.run();
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "movie_rmse: " + std::string(c.message) + "\n");
    EXPECT_LT(r.peak_kb, 100 * 1024);
    EXPECT_EQ(folder_state(s.dir.path), before);
  }
}
