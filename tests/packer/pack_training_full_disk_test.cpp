// pack_training on a disk that fills up: whether the disk is full at the first table the
// run writes or at its last, the run stops with exit status 3 and one line on stderr,
// and the working folder holds the earlier tables and trace byte for byte and no
// temporary.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pack_site.h"
#include "small_disk.h"
#include "test_support.h"

using namespace ratinglab;

namespace {

// Movie 1 rated by 22798 users, so the last of them is the traced dense user 22797.
std::string many_raters() {
  std::string text = "1:\n";
  for (int id = 10; id < 10 + 22798; ++id) text += std::to_string(id) + ",3,2005-01-02\n";
  return text;
}

}  // namespace

TEST(PackTrainingFullDisk, LeavesTheEarlierOutputsWhole) {
  // One set takes 12.2 MiB: the user map (10.1 MiB) is written first, the user starts
  // (1.8 MiB) last. 16 MiB holds the earlier set but not a second user map beside it;
  // 23 MiB holds the new set up to its user starts.
  struct Case {
    const char* at;
    int64_t bytes;
  };
  const Case cases[] = {{"data/longuserids.dat", 16 << 20}, {"data/userstarts.dat", 23 << 20}};
  for (SmallDisk::Kind kind : SmallDisk::kinds())
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(SmallDisk::name(kind)) + " full at " + c.at);
      Site site(false);
      SmallDisk disk(site.work(), c.bytes, kind);
      make_dirs(site.work() + "/data");
      site.raw(1, many_raters());
      RunResult first = run_program("pack_training", site.work(), {}, disk.env());
      ASSERT_EQ(first.status, 0) << first.err;
      const auto earlier = site.outputs();
      ASSERT_EQ(earlier.at("testresults_training.txt"), "b_0\r\n");

      // A second movie, rated by the traced user too: every table and the trace would change.
      site.raw(2, "2:\n22807,4,2005-01-04\n5,1,2005-01-05\n");
      RunResult r = run_program("pack_training", site.work(), {}, disk.env());
      EXPECT_EQ(r.status, 3);
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.err.rfind("pack_training: ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.at), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
      EXPECT_TRUE(site.outputs() == earlier);
      EXPECT_EQ(temporaries_under(site.root.path), std::vector<std::string>{});
    }
}
