// bin_test run as a program on small fixtures: the whole "swapn2.dat" against the
// literal transcription, the exact console transcript, bad inputs and a full disk.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "convert.h"
#include "bin_test_reference.h"
#include "hand_model.h"
#include "small_disk.h"
#include "test_support.h"

namespace {

using ratinglab::read_file;
using ratinglab::run_program;
using ratinglab::TempDir;
using ratinglab::write_file;

// Temporary drive_c whose dataset folder starts with the empty loaded-only inputs. put and get
// work on files in that folder by name.
struct Drive {
  TempDir dir;
  std::string dataset() const { return dir / "drive_c/ratinglab/dataset"; }
  Drive() {
    ratinglab::make_dirs(dataset());
    put_loaded_only();
  }
  // The loaded-only inputs are there (empty), so nothing is said about them.
  void put_loaded_only() const {
    for (const char* name : {"shortuserids2.dat", "movienames.dat", "statistics.dat"}) put(name, "");
  }
  void put(const std::string& name, const std::string& bytes) const {
    write_file(dataset() + "/" + name, bytes);
  }
  std::string get(const std::string& name) const { return read_file(dataset() + "/" + name); }
  ratinglab::RunResult run(std::vector<std::pair<std::string, std::string>> env = {}) const {
    // The drive setting is appended after any extra variables passed in, such as those of a small
    // disk.
    env.emplace_back("RATINGLAB_DRIVE_C", dir / "drive_c");
    return run_program("bin_test", dir.path, {}, env);
  }
};

TEST(BinTestProgram, HandModelFileAndTranscript) {
  BinModel d = hand_model();
  Drive drive;
  drive.put("userdata1.dat", userdata_bytes(d));
  drive.put("weights.dat", weights_bytes(d));
  auto r = drive.run();
  ASSERT_EQ(r.status, 0) << r.err;
  // 0.7071068 is sqrt(1 / 2): a total squared error of 1 over 2 predictions, as worked out in the
  // fit test.
  EXPECT_EQ(r.out, "Starting the test..\r\n 0.7071068    " " 1" + std::string(12, ' ') + " 2\r\n");
  EXPECT_EQ(drive.get("swapn2.dat"), swapn2_bytes(literal_bin_test(d)));
  // The map file holds 24 bytes for each user and category: 2 users times 2 categories.
  EXPECT_EQ(drive.get("swapn2.dat").size(), 2u * 2 * 24);
}

// With 250 users the transcript shows progress rows at users 100 and 200 before the result row.
TEST(BinTestProgram, ManyUsersMatchLiteralWithProgressRows) {
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  BinModel d;
  d.A = 60, d.U = 250, d.N = 5;
  for (int i = 0; i < d.N * d.A; ++i) d.BINSCORE.push_back(pick(0, 3) == 0 ? 0 : pick(1, 5));
  d.UEND.push_back(0);
  d.UMOVIE.push_back(0);
  d.USTARS.push_back(0);
  for (int u = 1; u <= d.U; ++u) {
    for (int m = 1; m <= d.A; ++m)
      if (pick(0, 2) == 0) {
        d.UMOVIE.push_back(static_cast<uint16_t>(m));
        d.USTARS.push_back(static_cast<uint8_t>(pick(1, 5)));
      }
    d.UEND.push_back(static_cast<int32_t>(d.UMOVIE.size()) - 1);
    int usable = pick(0, d.N);
    for (int j = 1; j <= d.N; ++j) d.USERSCORE.push_back(j <= usable ? pick(0, 999) : -1);
  }
  Drive drive;
  drive.put("userdata1.dat", userdata_bytes(d));
  drive.put("weights.dat", weights_bytes(d));
  auto r = drive.run();
  ASSERT_EQ(r.status, 0) << r.err;
  BinResult want = literal_bin_test(d);
  EXPECT_EQ(drive.get("swapn2.dat"), swapn2_bytes(want));
  std::string a = rl::single_text(
      static_cast<float>(std::sqrt(static_cast<long double>(want.total) / want.predicted)));
  std::string b = rl::single_text(want.total);
  std::string c = rl::integer_text(want.predicted);
  // Each column is padded to 14 characters, so the checks require each text to be shorter than
  // that.
  ASSERT_LT(a.size(), 14u);
  ASSERT_LT(b.size(), 14u);
  EXPECT_EQ(r.out, "Starting the test..\r\n 100\r\n 200\r\n" + a + std::string(14 - a.size(), ' ') +
                       b + std::string(14 - b.size(), ' ') + c + "\r\n");
}

// No users and no categories (a valid, degenerate set): the error is 0 / 0.
TEST(BinTestProgram, NoRatingsPrintNanAndWriteEmptyFile) {
  Drive drive;
  // Header of zero ratings and zero users (the words at offsets 4 and 8), with weights.dat giving
  // NCAT 0.
  drive.put("userdata1.dat", ratinglab::le_bytes<int32_t>({17770, 0, 0, 0}));
  drive.put("weights.dat", ratinglab::le_bytes<int32_t>({0}));
  auto r = drive.run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Starting the test..\r\n nan" + std::string(10, ' ') + " 0" +
                       std::string(12, ' ') + " 0\r\n");
  // The output file is still created even though it has no bytes.
  EXPECT_TRUE(ratinglab::file_exists(drive.dataset() + "/swapn2.dat"));
  EXPECT_EQ(drive.get("swapn2.dat"), "");
}

// An empty dataset folder is no input: nothing is created and nothing reported done.
TEST(BinTestProgram, MissingInputsStopAndCreateNothing) {
  Drive drive;
  // Only the empty loaded-only files are present. A refused run must leave the folder exactly as
  // it was.
  const auto before = ratinglab::folder_state(drive.dir.path);
  auto r = drive.run();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("userdata1.dat is missing; it is written by prepare_inputs"),
            std::string::npos) << r.err;
  EXPECT_EQ(ratinglab::folder_state(drive.dir.path), before);
}

TEST(BinTestProgram, BadValuesStopBeforeWriting) {
  struct Case {
    const char* what;
    int movie, star, bin;
    const char* field;
  } cases[] = {
      {"rating 6", 1, 6, 1, "USTARS"},
      {"rating 0", 1, 0, 1, "USTARS"},
      {"bin 6", 1, 3, 6, "BINSCORE"},
      {"movie 0", 0, 3, 1, "UMOVIE"},
      {"movie beyond NMOVIES", 3, 3, 1, "UMOVIE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BinModel d;
    d.A = 2, d.U = 1, d.N = 1;
    d.BINSCORE = {static_cast<uint8_t>(c.bin), 2};
    d.UEND = {0, 1};
    d.UMOVIE = {0, static_cast<uint16_t>(c.movie)};
    d.USTARS = {0, static_cast<uint8_t>(c.star)};
    d.USERSCORE = {0};
    Drive drive;
    drive.put("userdata1.dat", userdata_bytes(d));
    drive.put("weights.dat", weights_bytes(d));
    drive.put("swapn2.dat", "previous");
    auto r = drive.run();
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.field), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(drive.get("swapn2.dat"), "previous");
  }
}

// 4000 users, each rating two of ten movies, in five categories: their maps take 24 bytes
// a user and category, 480 KB in all.
BinModel many_users() {
  BinModel d;
  d.A = 10, d.U = 4000, d.N = 5;
  for (int j = 1; j <= d.N; ++j)
    for (int m = 1; m <= d.A; ++m) d.BINSCORE.push_back(static_cast<uint8_t>(1 + (j + m) % 5));
  d.UEND = {0};
  d.UMOVIE = {0};
  d.USTARS = {0};
  for (int u = 1; u <= d.U; ++u) {
    // User u rates movies 1 + u % 5 and 6 + u % 5. Their stars follow u % 5 and u / 5 % 5, so
    // users differ.
    d.UMOVIE.insert(d.UMOVIE.end(), {static_cast<uint16_t>(1 + u % 5), static_cast<uint16_t>(6 + u % 5)});
    d.USTARS.insert(d.USTARS.end(), {static_cast<uint8_t>(1 + u % 5), static_cast<uint8_t>(1 + u / 5 % 5)});
    d.UEND.push_back(static_cast<int32_t>(d.UMOVIE.size()) - 1);
    for (int j = 1; j <= d.N; ++j) d.USERSCORE.push_back((u * 7 + j) % 50);
  }
  return d;
}

// The inputs of many_users (120 KB) fit on a 256 KiB disk, their maps beside them do not:
// the run stops with exit status 3 and one line on stderr, leaving the earlier maps (or
// none, when there were none) and no temporary.
TEST(BinTestProgram, FullDiskLeavesTheEarlierMaps) {
  const BinModel small = hand_model(), large = many_users();
  // Each small-disk kind is tried both with maps already written and with none.
  for (ratinglab::SmallDisk::Kind kind : ratinglab::SmallDisk::kinds())
    for (bool earlier : {true, false}) {
      SCOPED_TRACE(std::string(ratinglab::SmallDisk::name(kind)) + (earlier ? ", earlier maps" : ", no maps yet"));
      Drive drive;
      ratinglab::SmallDisk disk(drive.dataset(), 256 << 10, kind);
      // The loaded-only files are written again once the small disk is in place on the dataset
      // folder, so the run finds them there.
      drive.put_loaded_only();
      std::string before;
      if (earlier) {
        drive.put("userdata1.dat", userdata_bytes(small));
        drive.put("weights.dat", weights_bytes(small));
        // The small hand model has to fit on the disk, leaving the earlier maps that the failed
        // run must not disturb.
        auto first = drive.run(disk.env());
        ASSERT_EQ(first.status, 0) << first.err;
        before = drive.get("swapn2.dat");
      }
      drive.put("userdata1.dat", userdata_bytes(large));
      drive.put("weights.dat", weights_bytes(large));
      auto r = drive.run(disk.env());
      // Status 3 marks a failed write. stderr must be one line naming swapn2.dat and the no-space
      // error, the earlier maps must be unchanged or still absent, and no temporary may be left.
      EXPECT_EQ(r.status, 3);
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
      EXPECT_EQ(r.err.rfind("bin_test: ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find("swapn2.dat"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
      EXPECT_EQ(ratinglab::file_exists(drive.dataset() + "/swapn2.dat"), earlier);
      EXPECT_TRUE(!earlier || drive.get("swapn2.dat") == before);
      EXPECT_EQ(ratinglab::temporaries_under(drive.dir.path), std::vector<std::string>{});
    }
}

}  // namespace
