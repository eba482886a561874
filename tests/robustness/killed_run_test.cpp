// A run killed with SIGKILL while it writes its output leaves its temporary and the
// previous output whole; the next run removes the leftover and writes the output
// complete. bin_test on a generated set whose swapn2.dat takes tens of megabytes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "files/category_models.h"
#include "files/prepared_inputs.h"
#include "test_support.h"

namespace {

using ratinglab::TempDir;

// U users with three ratings each on A movies, and a model of N categories.
void write_generated_set(const std::string& dataset, int32_t U, int32_t A, int32_t N) {
  rl::UserData d;
  d.NMOVIES = A;
  d.NUSERS = U;
  d.NRATINGS = 3 * U;
  d.UEND.dim(0, U);
  d.UMOVIE.dim(1, d.NRATINGS);
  d.USTARS.dim(1, d.NRATINGS);
  for (int32_t u = 1; u <= U; ++u) {
    d.UEND(u) = 3 * u;
    for (int32_t k = 1; k <= 3; ++k) {  // three ascending movies from a user's own start
      d.UMOVIE(3 * (u - 1) + k) = static_cast<uint16_t>(u % (A - 2) + k);
      d.USTARS(3 * (u - 1) + k) = static_cast<uint8_t>(1 + (u * k) % 5);
    }
  }
  rl::write_userdata(dataset + "/userdata1.dat", d);
  rl::Array<uint8_t> BINSCORE;
  rl::Array<int32_t> USERSCORE;
  BINSCORE.dim(1, N, 1, A);
  USERSCORE.dim(1, U, 1, N);
  for (int32_t c = 1; c <= N; ++c)
    for (int32_t m = 1; m <= A; ++m) BINSCORE(c, m) = static_cast<uint8_t>((c + m) % 6);
  for (int32_t u = 1; u <= U; ++u)
    for (int32_t c = 1; c <= N; ++c) USERSCORE(u, c) = (u * 7 + c) % 100;
  rl::write_weights(dataset + "/weights.dat", N, BINSCORE, USERSCORE);
}

bool has_temporary(const std::string& folder) {
  for (const std::string& name : ratinglab::list_folder(folder))
    if (name.find(".tmp-") != std::string::npos) return true;
  return false;
}

// Starts bin_test in the folder and kills it with SIGKILL as soon as its temporary
// shows; false when the run ended before one showed.
bool kill_while_writing(const std::string& dir, const std::string& dataset) {
  const std::string program = ratinglab::program_path("bin_test");
  const std::string drive = dir + "/drive_c";
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::setenv("RATINGLAB_DRIVE_C", drive.c_str(), 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    if (has_temporary(dataset)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    ::usleep(200);
  }
}

TEST(KilledRun, LeavesThePreviousOutputAndTheNextRunRemovesTheTemporary) {
  TempDir dir;
  const std::string dataset = dir / "drive_c/ratinglab/dataset";
  ratinglab::make_dirs(dataset);
  write_generated_set(dataset, 150000, 20, 24);
  const std::vector<std::pair<std::string, std::string>> env = {
      {"RATINGLAB_DRIVE_C", dir / "drive_c"}};
  const std::string maps = dataset + "/swapn2.dat";

  ASSERT_EQ(ratinglab::run_program("bin_test", dir.path, {}, env).status, 0);
  const std::string complete = ratinglab::read_file(maps);
  ASSERT_EQ(complete.size(), 24u * 150000 * 24);

  bool killed = false;
  for (int attempt = 0; attempt < 5 && !killed; ++attempt) killed = kill_while_writing(dir.path, dataset);
  ASSERT_TRUE(killed) << "bin_test ended five times before its temporary showed";
  EXPECT_TRUE(has_temporary(dataset)) << "a killed run cleans up nothing";
  EXPECT_EQ(ratinglab::read_file(maps), complete) << "the previous output stays whole";

  ratinglab::RunResult again = ratinglab::run_program("bin_test", dir.path, {}, env);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_FALSE(has_temporary(dataset)) << "the next run leaves no *.tmp-* behind";
  EXPECT_EQ(ratinglab::read_file(maps), complete);
}

}  // namespace
