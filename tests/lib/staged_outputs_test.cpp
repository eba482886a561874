// All-or-nothing outputs: once a program stages its outputs, closed files wait for the
// commit, a failure or signal removes them, and leftovers of dead runs are cleaned.
// Each case runs in a child process, since staging is a one-way switch of the process.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "fail.h"
#include "record_file.h"
#include "test_support.h"

using namespace rl;
using ratinglab::TempDir;
using ratinglab::file_exists;
using ratinglab::read_file;
using ratinglab::write_file;

namespace {

template <class F>
int in_child(F body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    body();
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void write_output(const std::string& path, const std::string& bytes) {
  open_file(path, output_mode, 1);
  put_bytes(1, 0, bytes.data(), bytes.size());
  close_file(1);
}

}  // namespace

TEST(StagedOutputs, CommitReplacesTheWholeSetTogether) {
  TempDir t;
  write_file(t / "a.dat", "old a");
  write_file(t / "b.dat", "old b");
  int status = in_child([&] {
    stage_outputs();
    write_output(t / "a.dat", "new a");
    write_output(t / "b.dat", "first b");
    write_output(t / "b.dat", "new b");  // the later write of one target wins
    if (read_file(t / "a.dat") != "old a") std::_Exit(10);  // not yet replaced
    commit_outputs();
    std::_Exit(0);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(t / "a.dat"), "new a");
  EXPECT_EQ(read_file(t / "b.dat"), "new b");
  EXPECT_FALSE(file_exists(t / "b.dat.tmp-" + std::to_string(::getpid())));
}

TEST(StagedOutputs, FailureLeavesThePreviousSetAndNoTemporary) {
  TempDir t;
  write_file(t / "a.dat", "old a");
  write_file(t / "b.dat", "old b");
  int status = in_child([&] {
    stage_outputs();
    write_output(t / "a.dat", "new a");
    open_file(t / "b.dat", output_mode, 1);
    put_bytes(1, 0, "half", 4);
    fail_input("stopped on purpose");
  });
  EXPECT_EQ(status, exit_bad_input);
  EXPECT_EQ(read_file(t / "a.dat"), "old a");
  EXPECT_EQ(read_file(t / "b.dat"), "old b");
  EXPECT_EQ(ratinglab::list_folder(t.path), (std::vector<std::string>{"a.dat", "b.dat"}));
}

TEST(StagedOutputs, NormalEndCommitsAndStaleTemporariesOfDeadRunsGo) {
  TempDir t;
  // A leftover of a run that was killed outright (no such process), and one of a
  // process that still runs (this one's parent: ours), which must stay.
  // The folder is listed once: the leftover of b.dat, the second output written
  // there, goes too; that of c.dat, which the run does not write, stays.
  write_file(t / "a.dat.tmp-999999999", "stale");
  write_file(t / "b.dat.tmp-999999998", "stale");
  write_file(t / "c.dat.tmp-999999997", "stale");
  const std::string live = t / ("a.dat.tmp-" + std::to_string(::getpid()));
  write_file(live, "live");
  int status = in_child([&] {
    stage_outputs();
    write_output(t / "a.dat", "new a");
    write_output(t / "b.dat", "new b");
    std::exit(0);  // a normal end commits what is staged
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(t / "a.dat"), "new a");
  EXPECT_EQ(read_file(t / "b.dat"), "new b");
  EXPECT_FALSE(file_exists(t / "a.dat.tmp-999999999"));
  EXPECT_FALSE(file_exists(t / "b.dat.tmp-999999998"));
  EXPECT_TRUE(file_exists(t / "c.dat.tmp-999999997"));
  EXPECT_TRUE(file_exists(live));
}
