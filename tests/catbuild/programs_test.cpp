// Every builder program on small fixtures: whole output files and the console
// transcript against the literal reference, and the handling of bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"
#include "model_files.h"
#include "catbuild_reference.h"
#include "small_disk.h"
#include "test_support.h"

namespace {

using ratinglab::TempDir;

std::string members_bytes(const std::vector<int32_t>& v) { return ratinglab::le_bytes<int32_t>(v); }

struct Fixture {
  TempDir dir;
  std::string dataset;  // the folder the configuration reads and writes
  explicit Fixture(const cb::Config& cfg) {
    dataset = cfg.name == std::string("catbuild_1") ? dir / "dataset" : dir / "c/ratinglab/dataset";
    ratinglab::make_dirs(dataset);
  }
  ratinglab::RunResult run(const std::string& program, uint64_t seed = 0) {
    return ratinglab::run_program(program, dir.path, {},
                                  {{"RATINGLAB_DRIVE_C", dir / "c"},
                                   {"RATINGLAB_SEED", std::to_string(seed)}});
  }
  std::string file(const std::string& name) const { return ratinglab::read_file(dataset + "/" + name); }
};

// The member file a configuration reads (it grows its members when there is none).
const char* member_file_name(const cb::Config& cfg) { return cb::member_input(cfg)->name; }

// Runs the program and compares stdout and every file the reference writes.
void check_run(const std::string& program, const cbref::Ratings& r,
               const std::vector<int32_t>& members, uint64_t seed, cbref::Result* keep = nullptr) {
  cb::Config cfg;
  ASSERT_TRUE(cb::config_by_name(program, cfg));
  Fixture s(cfg);
  ratinglab::write_file(s.dataset + "/userdata1.dat", cbref::userdata_bytes(r));
  if (cb::member_input(cfg))
    ratinglab::write_file(s.dataset + "/" + member_file_name(cfg), members_bytes(members));
  auto got = s.run(program, seed);
  cbref::Result want = cbref::run(program, r, members, seed);
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out, want.out) << program;
  for (const auto& [name, bytes] : want.files) {
    std::string have = s.file(name);
    EXPECT_EQ(have.size(), bytes.size()) << program << " " << name;
    EXPECT_TRUE(have == bytes) << program << " " << name;
  }
  if (keep) *keep = want;
}

// Configurations reading a member file: its whole shape, some slots empty.
TEST(Programs, RefinementConfigurationsMatchReference) {
  auto r = fx::random_ratings(21, 400, 40, 3, 25);
  const int32_t quarter = 100;  // 400 / 4
  check_run("catbuild_3", r, fx::random_members(1, 64 * quarter, 400), 0);
  check_run("catbuild_4", r, fx::random_members(2, 32 * quarter, 400), 0);
  check_run("catbuild_5", r, fx::random_members(3, 32 * quarter, 400), 0);
  check_run("catbuild_6", r, fx::random_members(4, 32 * 1000, 400), 0);
  check_run("catbuild_7", r, fx::random_members(5, 32 * quarter, 400), 0);
}

// Enough movies that the tallies go through several blocks of movies (a block holds
// 1560 movies with 32 categories, 780 with 64).
TEST(Programs, RefinementOverManyMoviesMatchesReference) {
  auto r = fx::random_ratings(28, 400, 3200, 20, 120);
  const int32_t quarter = 100;
  check_run("catbuild_3", r, fx::random_members(11, 64 * quarter, 400), 0);
  check_run("catbuild_4", r, fx::random_members(12, 32 * quarter, 400), 0);
  check_run("catbuild_6", r, fx::random_members(13, 32 * 1000, 400), 0);
}

TEST(Programs, MeanConfigurationsMatchReference) {
  auto r = fx::random_ratings(22, 400, 40, 3, 25);
  check_run("catbuild_1", r, fx::random_members(6, 32 * 100, 400), 0);
  check_run("catbuild_2", r, fx::random_members(7, 32 * 100, 400), 0);
}

TEST(Programs, GrowingConfigurationsMatchReference) {
  auto r = fx::random_ratings(23, 1300, 40, 5, 20);
  for (const char* p : {"catbuild_3_grow", "catbuild_5_grow", "catbuild_6_grow", "catbuild_7_grow"})
    check_run(p, r, {}, 17);
  cbref::Result want;
  check_run("catbuild_4_grow", r, {}, 18, &want);
  // Sorted variant, 1000 slots: slot counts 3, 7, 15, ... 1000 (p is count + 1).
  EXPECT_EQ(want.grow_progress_p, (std::vector<int32_t>{2, 4, 8, 16, 32, 58, 96, 138, 196, 268,
                                                        360, 474, 612, 750, 888}));
}

// Every fallback of growing side by side: one user in seven of the first 300 (half
// the seed pool) shares movies only with the others of that island, so a category
// seeded there finds fewer candidates than a step adds, then none five times, and
// starts again from a fresh seed; every category after it is drawn and grown again.
TEST(Programs, GrowingShortfallsAndRestartsMatchReference) {
  auto r = fx::island_ratings(41, 2000, 40, 7, 300);
  for (const char* p : {"catbuild_3_grow", "catbuild_4_grow", "catbuild_5_grow"}) {
    cbref::Result want;
    check_run(p, r, {}, 29, &want);
    EXPECT_GT(want.shortfalls, want.empty_steps) << p;  // steps with some but too few
    EXPECT_GT(want.empty_steps, 0) << p;
    EXPECT_GT(want.restarts, 0) << p;
  }
}

TEST(Programs, EmptyMemberSlotsGiveNoAssignments) {
  // A member file of empty slots only: no bin scores, every score -1, nobody
  // assigned; the round line's quotient 0 / 0 prints as nan.
  auto r = fx::random_ratings(24, 40, 10, 1, 5);
  const std::vector<int32_t> empty(32 * 10, 0);
  Fixture s(cb::configuration(4));
  ratinglab::write_file(s.dataset + "/userdata1.dat", cbref::userdata_bytes(r));
  ratinglab::write_file(s.dataset + "/catbinweights2.dat", members_bytes(empty));
  auto got = s.run("catbuild_4");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, cbref::run("catbuild_4", r, empty, 0).out);
  EXPECT_NE(got.out.find("\r\n 0   0     nan    0       \r\n"), std::string::npos) << got.out;
  EXPECT_EQ(got.err, "");
}

// A missing or empty input stops the run before anything is written, naming the file
// and the program that writes it; the outputs of the run before stay as they were.
TEST(Programs, MissingOrEmptyInputStopsWithItsWriter) {
  auto r = fx::random_ratings(32, 40, 10, 1, 5);
  const std::string members = members_bytes(fx::random_members(10, 32 * 10, 40));
  struct Case {
    const char* program;
    const char* file;
    bool empty;  // else missing
    const char* writer;
  };
  const Case cases[] = {
      {"catbuild_4", "userdata1.dat", false, "prepare_inputs"},
      {"catbuild_4", "catbinweights2.dat", false, "catbuild_3 .. catbuild_7"},
      {"catbuild_4", "catbinweights2.dat", true, "catbuild_3 .. catbuild_7"},
      {"catbuild_6", "catbinweights1.dat", false, "a growing run"},
      {"catbuild_2", "catbinweights1.dat", true, "a growing run"},
      {"catbuild_4_grow", "userdata1.dat", true, "prepare_inputs"},
  };
  for (const auto& k : cases) {
    cb::Config cfg;
    ASSERT_TRUE(cb::config_by_name(k.program, cfg));
    Fixture s(cfg);
    ratinglab::write_file(s.dataset + "/userdata1.dat", cbref::userdata_bytes(r));
    if (cb::member_input(cfg))
      ratinglab::write_file(s.dataset + "/" + member_file_name(cfg), members);
    const std::string previous = "the run before";
    ratinglab::write_file(s.dataset + "/weights.dat", previous);
    ratinglab::write_file(s.dataset + "/weightsb.dat", previous);
    if (k.empty)
      ratinglab::write_file(s.dataset + "/" + k.file, "");
    else
      std::filesystem::remove(s.dataset + "/" + k.file);
    auto got = s.run(k.program);
    const std::string what = std::string(k.program) + " " + k.file;
    EXPECT_EQ(got.status, 2) << what;
    EXPECT_NE(got.err.find(k.file), std::string::npos) << what << ": " << got.err;
    EXPECT_NE(got.err.find(k.writer), std::string::npos) << what << ": " << got.err;
    EXPECT_EQ(got.out, "") << what;
    EXPECT_EQ(s.file("weights.dat"), previous) << what;
    EXPECT_EQ(s.file("weightsb.dat"), previous) << what;
    EXPECT_EQ(ratinglab::file_exists(s.dataset + "/" + k.file), k.empty) << what;
  }
}

TEST(Programs, SeedMustBeAWholeNumber) {
  auto r = fx::random_ratings(33, 1300, 40, 5, 20);
  for (const char* seed : {"seven", "7x", "-1", "99999999999999999999"}) {
    Fixture s(cb::configuration(4));
    ratinglab::write_file(s.dataset + "/userdata1.dat", cbref::userdata_bytes(r));
    auto got = ratinglab::run_program("catbuild_4_grow", s.dir.path, {},
                                      {{"RATINGLAB_DRIVE_C", s.dir / "c"}, {"RATINGLAB_SEED", seed}});
    EXPECT_EQ(got.status, 2) << seed;
    EXPECT_NE(got.err.find("RATINGLAB_SEED"), std::string::npos) << seed << ": " << got.err;
    EXPECT_FALSE(ratinglab::file_exists(s.dataset + "/weights.dat")) << seed;
  }
}

TEST(Programs, MemberFileOfAnotherShapeWarnsOnce) {
  auto r = fx::random_ratings(25, 400, 40, 3, 25);
  auto members = fx::random_members(8, 64 * 25, 400);  // catbuild_3's own 64 x 25 output
  Fixture s(cb::configuration(3));
  ratinglab::write_file(s.dataset + "/userdata1.dat", cbref::userdata_bytes(r));
  ratinglab::write_file(s.dataset + "/catbinweights2.dat", members_bytes(members));
  auto got = s.run("catbuild_3");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, cbref::run("catbuild_3", r, members, 0).out);
  EXPECT_NE(got.err.find("6400 bytes"), std::string::npos) << got.err;
  EXPECT_NE(got.err.find("25600 bytes"), std::string::npos) << got.err;
  EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << got.err;
}

TEST(Programs, BadInputStopsBeforeAnyOutput) {
  auto good = fx::random_ratings(26, 40, 10, 1, 5);
  struct Case {
    const char* what;
    std::string userdata;
    std::vector<int32_t> members;
    const char* field;
  };
  auto bad_movie = good, big_movie = good, bad_star = good;
  bad_movie.umovie[1] = 0;
  big_movie.umovie[good.uend[1]] = 11;  // beyond NMOVIES = 10
  bad_star.ustars[3] = 6;
  auto wide = good;
  wide.nmovies = 65535;
  std::vector<int32_t> ok_members = fx::random_members(9, 32 * 10, 40);
  auto high = ok_members, negative = ok_members;
  high[17] = 41;
  negative[3] = -1;
  std::vector<Case> cases = {
      {"movie 0", cbref::userdata_bytes(bad_movie), ok_members, "UMOVIE"},
      {"movie above NMOVIES", cbref::userdata_bytes(big_movie), ok_members, "UMOVIE"},
      {"star 6", cbref::userdata_bytes(bad_star), ok_members, "USTARS"},
      {"NMOVIES 65535", cbref::userdata_bytes(wide), ok_members, "NMOVIES"},
      {"member above NUSERS", cbref::userdata_bytes(good), high, "MEMBERS at 18"},
      {"member -1", cbref::userdata_bytes(good), negative, "MEMBERS at 4"},
  };
  for (const auto& k : cases)
    for (const cb::Config* cfg : {&cb::configuration(4), &cb::configuration(2)}) {
      Fixture s(*cfg);
      ratinglab::write_file(s.dataset + "/userdata1.dat", k.userdata);
      ratinglab::write_file(s.dataset + "/" + member_file_name(*cfg), members_bytes(k.members));
      auto got = s.run(cfg->name);
      EXPECT_EQ(got.status, 2) << k.what << " " << cfg->name;
      EXPECT_NE(got.err.find(k.field), std::string::npos) << k.what << ": " << got.err;
      EXPECT_FALSE(ratinglab::file_exists(s.dataset + "/weights.dat")) << k.what;
      EXPECT_FALSE(ratinglab::file_exists(s.dataset + "/weightsb.dat")) << k.what;
      EXPECT_EQ(s.file(member_file_name(*cfg)), members_bytes(k.members)) << k.what;
    }
}

TEST(Programs, GrowingNeedsEnoughSeedUsers) {
  // 300 users give a seed pool of 30, fewer than 32 categories: stopped, not hung.
  auto r = fx::random_ratings(27, 300, 10, 1, 5);
  Fixture s(cb::configuration(4));
  ratinglab::write_file(s.dataset + "/userdata1.dat", cbref::userdata_bytes(r));
  auto got = s.run("catbuild_4_grow");
  EXPECT_EQ(got.status, 2);
  EXPECT_NE(got.err.find("NUSERS"), std::string::npos) << got.err;
}

TEST(Programs, GrowingStopsWhenARowCannotBeFilled) {
  // 400 users can never fill a row of 1000 slots: the run gives up after its fresh
  // seeds instead of restarting forever, and writes nothing.
  auto r = fx::random_ratings(31, 400, 10, 1, 5);
  Fixture s(cb::configuration(4));
  ratinglab::write_file(s.dataset + "/userdata1.dat", cbref::userdata_bytes(r));
  auto got = s.run("catbuild_4_grow");
  EXPECT_EQ(got.status, 2);
  EXPECT_NE(got.err.find("could not be grown to 1000 members"), std::string::npos) << got.err;
  EXPECT_FALSE(ratinglab::file_exists(s.dataset + "/catbinweights1.dat"));
  EXPECT_FALSE(ratinglab::file_exists(s.dataset + "/weights.dat"));
}

// A disk that fills while the outputs are written: exit 3, one line, the model and
// member file of the run before byte for byte, no temporary.
TEST(Programs, FullDiskLeavesTheEarlierModel) {
  auto small = fx::random_ratings(34, 400, 40, 3, 10);
  auto large = fx::random_ratings(35, 4000, 40, 3, 10);
  for (ratinglab::SmallDisk::Kind kind : ratinglab::SmallDisk::kinds()) {
    SCOPED_TRACE(ratinglab::SmallDisk::name(kind));
    Fixture s(cb::configuration(4));
    ratinglab::SmallDisk disk(s.dataset, 512 << 10, kind);
    auto env = disk.env();
    env.push_back({"RATINGLAB_DRIVE_C", s.dir / "c"});
    ratinglab::write_file(s.dataset + "/userdata1.dat", cbref::userdata_bytes(small));
    ratinglab::write_file(s.dataset + "/catbinweights2.dat",
                          members_bytes(fx::random_members(36, 32 * 100, 400)));
    auto first = ratinglab::run_program("catbuild_4", s.dir.path, {}, env);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string weights = s.file("weights.dat");
    // Inputs of 4000 users fit; their model (513 KB) and members (128 KB) do not.
    const std::string members = members_bytes(fx::random_members(37, 32 * 1000, 4000));
    ratinglab::write_file(s.dataset + "/userdata1.dat", cbref::userdata_bytes(large));
    ratinglab::write_file(s.dataset + "/catbinweights2.dat", members);
    auto r = ratinglab::run_program("catbuild_4", s.dir.path, {}, env);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_TRUE(s.file("weights.dat") == weights);
    EXPECT_TRUE(s.file("catbinweights2.dat") == members);
    EXPECT_EQ(ratinglab::temporaries_under(s.dir.path), std::vector<std::string>{});
  }
}

}  // namespace
