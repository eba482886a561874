// bin_test before it computes: its command line, used inputs missing or empty,
// loaded-only inputs missing, headers whose counts do not fit their file, and the
// degenerate sets (users without ratings, no categories) that it runs through.
#include <gtest/gtest.h>

#include <filesystem>

#include "bin_test_reference.h"
#include "hand_model.h"
#include "test_support.h"

namespace {

using ratinglab::folder_state;
using ratinglab::read_file;
using ratinglab::write_file;

// Builds a dataset folder under a temporary drive_c holding the two used inputs made from a
// BinModel. With loaded_only it also writes the three loaded-only inputs as empty files.
struct Set {
  ratinglab::TempDir dir;
  std::string dataset() const { return dir / "drive_c/ratinglab/dataset"; }
  std::string at(const std::string& name) const { return dataset() + "/" + name; }
  explicit Set(const BinModel& d, bool loaded_only = true) {
    ratinglab::make_dirs(dataset());
    write_file(at("userdata1.dat"), userdata_bytes(d));
    write_file(at("weights.dat"), weights_bytes(d));
    if (loaded_only)
      for (const char* name : {"shortuserids2.dat", "movienames.dat", "statistics.dat"})
        write_file(at(name), "");
  }
  ratinglab::RunResult run(const std::vector<std::string>& args = {}) const {
    // RATINGLAB_DRIVE_C points the program at this temporary drive_c.
    return ratinglab::run_program("bin_test", dir.path, args,
                                  {{"RATINGLAB_DRIVE_C", dir / "drive_c"}});
  }
};

// Overwrites four bytes at `offset` with a little-endian int32. The tests use it to corrupt one
// header count in place.
void put_int32(const std::string& file, std::size_t offset, int32_t value) {
  std::string bytes = read_file(file);
  std::string v;
  ratinglab::append_le<int32_t>(v, value);
  bytes.replace(offset, 4, v);
  write_file(file, bytes);
}

}  // namespace

TEST(BinTestInputs, HelpVersionAndRefusedArguments) {
  Set s(hand_model());
  // The folder snapshot is taken here and compared at the end, showing that help, version and a
  // refused argument write nothing.
  const auto before = folder_state(s.dir.path);
  auto h = s.run({"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out.rfind("Usage: bin_test\n", 0), 0u) << h.out;
  EXPECT_NE(h.out.find(s.at("weights.dat") + "   (C:\\ratinglab\\dataset\\weights.dat)\n"
                                             "      written by catbuild_3 .. catbuild_7"),
            std::string::npos) << h.out;
  EXPECT_NE(h.out.find(s.at("movienames.dat")), std::string::npos);
  EXPECT_NE(h.out.find(s.at("swapn2.dat")), std::string::npos);
  auto v = s.run({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out.rfind("bin_test (ratinglab) ", 0), 0u) << v.out;
  auto x = s.run({"now"});
  EXPECT_EQ(x.status, 2);
  EXPECT_EQ(x.err, "bin_test: bin_test takes no arguments; got \"now\"; see bin_test --help\n");
  EXPECT_EQ(folder_state(s.dir.path), before);
}

TEST(BinTestInputs, MissingOrEmptyUsedInputs) {
  for (const char* name : {"userdata1.dat", "weights.dat"})
    for (bool empty : {false, true}) {
      SCOPED_TRACE(std::string(name) + (empty ? " empty" : " missing"));
      Set s(hand_model());
      // A stale output is planted so that the unchanged folder state proves a refused run neither
      // removes nor overwrites it.
      write_file(s.at("swapn2.dat"), "previous");
      if (empty)
        write_file(s.at(name), "");
      else
        std::filesystem::remove(s.at(name));
      const auto before = folder_state(s.dir.path);
      auto r = s.run();
      EXPECT_EQ(r.status, 2);
      // The writer named in the message depends on the file: prepare_inputs for userdata1.dat, the
      // catbuild range for weights.dat.
      const std::string writer = name[0] == 'u' ? "prepare_inputs" : "catbuild_3 .. catbuild_7";
      EXPECT_EQ(r.err, "bin_test: " + s.at(name) + (empty ? " is empty" : " is missing") +
                           "; it is written by " + writer + "\n");
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(folder_state(s.dir.path), before);
    }
}

// With the loaded-only inputs absent the run must still succeed with the same stdout and the same
// swapn2.dat. Each missing file gets one warning on stderr, in this order, and none of them is
// created.
TEST(BinTestInputs, LoadedOnlyInputsMissing) {
  Set with(hand_model());
  auto a = with.run();
  ASSERT_EQ(a.status, 0) << a.err;
  Set without(hand_model(), false);
  auto b = without.run();
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, a.out);
  EXPECT_EQ(read_file(without.at("swapn2.dat")), read_file(with.at("swapn2.dat")));
  std::string warnings;
  for (const char* name : {"shortuserids2.dat", "movienames.dat", "statistics.dat"}) {
    warnings += "bin_test: " + without.at(name) +
                " is missing (it is written by prepare_inputs); going on without it\n";
    EXPECT_FALSE(ratinglab::file_exists(without.at(name)));
  }
  EXPECT_EQ(b.err, warnings);
}

// Each count is tried as 0, negative, INT32_MAX and a value that disagrees with the file. The hand
// model has 5 ratings and 2 users, so NRATINGS 6 and NUSERS 3 do not fit.
TEST(BinTestInputs, DamagedHeaders) {
  struct Case {
    const char* file;
    std::size_t offset;
    const char* field;
    int32_t value;
  } cases[] = {
      {"userdata1.dat", 4, "NRATINGS", 0},          {"userdata1.dat", 4, "NRATINGS", -1},
      {"userdata1.dat", 4, "NRATINGS", 2147483647}, {"userdata1.dat", 4, "NRATINGS", 6},
      {"userdata1.dat", 8, "NUSERS", 0},            {"userdata1.dat", 8, "NUSERS", -1},
      {"userdata1.dat", 8, "NUSERS", 2147483647},   {"userdata1.dat", 8, "NUSERS", 3},
      {"weights.dat", 0, "NCAT", 0},                {"weights.dat", 0, "NCAT", -1},
      {"weights.dat", 0, "NCAT", 2147483647},       {"weights.dat", 0, "NCAT", 480190},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
    Set s(hand_model());
    write_file(s.at("swapn2.dat"), "previous");
    put_int32(s.at(c.file), c.offset, c.value);
    const auto before = folder_state(s.dir.path);
    auto r = s.run();
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("bin_test: " + s.at(c.file) + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.field), std::string::npos) << r.err;
    // The message is exactly one line: its first LF is its last character.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    // Peak memory must stay below 100 MiB even with a count of 2147483647.
    EXPECT_LT(r.peak_kb, 100 * 1024);
    EXPECT_EQ(folder_state(s.dir.path), before);
  }
}

// Users without any rating, and a model without categories: the run goes through, the
// maps are written, and the error with nothing predicted is 0 / 0.
TEST(BinTestInputs, DegenerateSets) {
  BinModel no_ratings = hand_model();
  // UEND all 0 gives both users empty rating ranges, and the rating arrays keep only their unused
  // slot 0.
  no_ratings.UEND = {0, 0, 0};
  no_ratings.UMOVIE = {0};
  no_ratings.USTARS = {0};
  BinModel no_categories = hand_model();
  // N = 0 with no bin or user scores leaves nothing for the categories to fit.
  no_categories.N = 0;
  no_categories.BINSCORE.clear();
  no_categories.USERSCORE.clear();
  for (const BinModel& d : {no_ratings, no_categories}) {
    SCOPED_TRACE(d.N == 0 ? "no categories" : "no ratings");
    Set s(d);
    auto r = s.run();
    ASSERT_EQ(r.status, 0) << r.err;
    // Nothing is predicted, so the error is nan and both counts are 0. Console lines end with
    // CRLF.
    EXPECT_EQ(r.out, "Starting the test..\r\n nan" + std::string(10, ' ') + " 0" +
                         std::string(12, ' ') + " 0\r\n");
    EXPECT_EQ(read_file(s.at("swapn2.dat")), swapn2_bytes(literal_bin_test(d)));
  }
}
