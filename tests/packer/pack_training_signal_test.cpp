// pack_training stopped part way, as from a console: SIGINT while it packs leaves the
// earlier outputs byte for byte and no temporary file, SIGINT in the final key wait
// keeps the finished run, and the terminal is given back (cursor shown, echo and line
// mode on). A run killed outright leaves temporaries that the next run removes.
//
// The program runs on a pseudo-terminal. To stop it at a known point it is frozen
// (SIGSTOP) once the transcript shows the step, so the signal lands while its outputs
// are staged whatever the machine's speed; the terminal holds back its progress lines
// meanwhile, since nobody reads them.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include "pack_site.h"
#include "test_support.h"

namespace {

class PtyRun {
public:
  PtyRun(const std::string& program, const std::string& workdir) {
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(master_);
      ::login_tty(slave_);  // its own session, the terminal as stdin, stdout, stderr
      if (::chdir(workdir.c_str()) != 0) ::_exit(127);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~PtyRun() {
    if (running_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }

  // Reads the transcript until it holds the text; false after 20 s.
  bool read_until(const std::string& text) {
    const auto deadline = clock::now() + std::chrono::seconds(20);
    while (transcript.find(text) == std::string::npos)
      if (clock::now() > deadline || !read_some(50)) return false;
    return true;
  }

  // Freezes the program (it can then hold no more than it holds now).
  void freeze() {
    ::kill(pid, SIGSTOP);
    int st = 0;
    ::waitpid(pid, &st, WUNTRACED);
  }

  // Sends the signal to a frozen or running program and lets it go on.
  void signal(int sig) {
    ::kill(pid, sig);
    ::kill(pid, SIGCONT);
  }

  // Reads until the program has ended; its exit status, 128 + N for signal N.
  int finish() {
    int st = 0;
    for (const auto deadline = clock::now() + std::chrono::seconds(20); clock::now() < deadline;) {
      read_some(50);
      if (::waitpid(pid, &st, WNOHANG) == pid) {
        running_ = false;
        while (read_some(0)) {
        }
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
    }
    return -1;
  }

  // The terminal's settings as the program leaves them.
  struct termios settings() const {
    struct termios t {};
    ::tcgetattr(slave_, &t);
    return t;
  }

  pid_t pid = -1;
  std::string transcript;

private:
  using clock = std::chrono::steady_clock;

  bool read_some(int timeout_ms) {
    struct pollfd p = {master_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN)) return timeout_ms > 0;
    char buf[65536];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    transcript.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1, slave_ = -1;
  bool running_ = true;
};

// Every file under the working folder with its bytes.
std::map<std::string, std::string> outputs(const Site& site) {
  std::map<std::string, std::string> files;
  for (const std::string& line : ratinglab::folder_state(site.work())) {
    std::string name = line.substr(0, line.find(' '));
    if (name != "data") files[name] = ratinglab::read_file(site.work() + "/" + name);
  }
  return files;
}

bool has_temporary(const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files)
    if (name.find(".tmp-") != std::string::npos) return true;
  return false;
}

void write_set(Site& site, int movies) {
  for (int m = 1; m <= movies; ++m)
    site.raw(m, std::to_string(m) + ":\n" + std::to_string(10 + m) + ",3,2005-01-02\n" +
                    std::to_string(20 + m % 3) + ",5,2005-01-03\n");
}

const std::string program = ratinglab::program_path("pack_training");
const char* const show_cursor = "\x1b[?25h";

}  // namespace

TEST(PackTrainingSignals, InterruptedRunLeavesTheEarlierOutputs) {
  Site site;
  write_set(site, 3);
  ASSERT_EQ(site.run().status, 0);
  const auto earlier = outputs(site);
  write_set(site, 5);  // a finished run would now change every table

  PtyRun run(program, site.work());
  ASSERT_TRUE(run.read_until("Loading and processing data, part 2...")) << run.transcript;
  run.freeze();
  const std::string staged = "data/longuserids.dat.tmp-" + std::to_string(run.pid);
  EXPECT_TRUE(outputs(site).count(staged)) << "the run had staged no output yet";
  const std::size_t stop = run.transcript.size();
  run.signal(SIGINT);
  EXPECT_EQ(run.finish(), 130);
  EXPECT_NE(run.transcript.find(show_cursor, stop), std::string::npos);
  EXPECT_EQ(outputs(site), earlier);
}

TEST(PackTrainingSignals, StopInTheKeyWaitKeepsTheFinishedRun) {
  Site site;
  write_set(site, 5);
  PtyRun run(program, site.work());
  ASSERT_TRUE(run.read_until("Press any key to exit.")) << run.transcript;
  // The key wait has begun once echo is off.
  for (int waited = 0; (run.settings().c_lflag & ECHO) && waited < 2000; ++waited)
    ::usleep(10000);
  ASSERT_FALSE(run.settings().c_lflag & ECHO);
  const std::size_t stop = run.transcript.size();
  run.signal(SIGINT);
  EXPECT_EQ(run.finish(), 130);
  EXPECT_NE(run.transcript.find(show_cursor, stop), std::string::npos);
  EXPECT_TRUE(run.settings().c_lflag & ECHO);
  EXPECT_TRUE(run.settings().c_lflag & ICANON);

  Site plain;  // the same set run to its end
  write_set(plain, 5);
  ASSERT_EQ(plain.run().status, 0);
  EXPECT_EQ(outputs(site), outputs(plain));
}

TEST(PackTrainingSignals, TemporariesOfAKilledRunGoWithTheNextRun) {
  Site site;
  write_set(site, 5);
  {
    PtyRun run(program, site.work());
    ASSERT_TRUE(run.read_until("Loading and processing data, part 2...")) << run.transcript;
    run.freeze();
    run.signal(SIGKILL);
    EXPECT_EQ(run.finish(), 128 + SIGKILL);
  }
  EXPECT_TRUE(has_temporary(outputs(site)));
  ASSERT_EQ(site.run().status, 0);
  const auto after = outputs(site);
  EXPECT_FALSE(has_temporary(after));
  EXPECT_EQ(after.size(), 9u);  // the eight tables and the trace
}
