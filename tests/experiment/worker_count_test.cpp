// A whole small chain (make_dataset, pack_training, movie_rmse, prepare_inputs, the
// growing and refining builder runs, bin_test, the predictions and both error reports)
// run with one worker and with three (RATINGLAB_THREADS, every program of the chain)
// gives the same bytes in every file, apart from the run's own times and memory
// figures and the experiment folder's path in the stderr notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/statvfs.h>
#include <vector>

#include "test_support.h"

using namespace ratinglab;

namespace {

// A fresh folder for one experiment: in /dev/shm when it has room, since removing two
// raw sets of 17770 files that have reached a busy disk takes far longer than the runs.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    struct statvfs fs;
    const bool roomy = ::statvfs("/dev/shm", &fs) == 0 &&
                       static_cast<double>(fs.f_bavail) * fs.f_frsize > 2e9;
    std::string base = roomy ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string name = base + "/ratinglab-workers-XXXXXX";
    if (::mkdtemp(name.data())) path = name;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

std::vector<std::string> files_below(const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

// The text with the folder's path named EXP and the times and memory figures masked.
// A time takes the blanks that right-align it too: a step of 10 s or more (a slow or
// sanitized build) pads one blank less.
std::string steady(const std::string& text, const std::string& folder) {
  static const std::regex varying(
      "\"(seconds|peak_memory_bytes)\": [0-9.]+| *[0-9]+\\.[0-9]+ s|\t[0-9.]+\t[0-9-]+\n");
  std::string named;
  std::size_t at = 0;
  for (std::size_t p; (p = text.find(folder, at)) != std::string::npos; at = p + folder.size())
    named.append(text, at, p - at).append("EXP");
  named.append(text, at, std::string::npos);
  return std::regex_replace(named, varying, "#");
}

}  // namespace

TEST(WorkerCount, WholeChainGivesTheSameBytesForOneWorkerAndThree) {
  for (const char* name : {"make_dataset", "run_experiment", "catbuild_4_grow", "errreport_b"})
    if (!file_exists(program_path(name))) GTEST_SKIP() << "needs " << name << ", which is not built yet";
  ScratchDir one, three;
  ASSERT_FALSE(one.path.empty() || three.path.empty());
  const std::vector<std::string> options = {"--ratings", "300000", "--users", "3000", "--seed", "5",
                                            "--start", "grow", "--no-plots", "exp"};
  RunResult r1 = run_program("run_experiment", one.path, options, {{"RATINGLAB_THREADS", "1"}});
  RunResult r3 = run_program("run_experiment", three.path, options, {{"RATINGLAB_THREADS", "3"}});
  ASSERT_EQ(r1.status, 0) << r1.out << r1.err;
  ASSERT_EQ(r3.status, 0) << r3.out << r3.err;

  const std::vector<std::string> files = files_below(one / "exp");
  ASSERT_EQ(files, files_below(three / "exp"));
  EXPECT_GT(files.size(), 40u);
  for (const std::string& f : files) {
    const std::string a = read_file(one / "exp/" + f), b = read_file(three / "exp/" + f);
    const bool notes = f.size() > 4 && f.substr(f.size() - 4) == ".err";
    if (f == "summary.json" || f == "summary.txt" || f == "logs/steps.tsv" || notes)
      EXPECT_EQ(steady(a, one.path), steady(b, three.path)) << f;
    else
      EXPECT_TRUE(a == b) << f << " differs";
  }
  EXPECT_EQ(steady(r1.out, one.path), steady(r3.out, three.path));
}
