/*
 * Starts a program on a new pseudo-terminal 24 rows high and the given number of columns wide. It
 * collects everything the program writes to the terminal until the terminal closes, then waits for
 * the program and reports how it ended. The child changes directory and sets the environment
 * variables before exec, and it exits with 127 if either chdir or exec fails.
 */
#include "pty_run.h"

#include <cerrno>
#include <cstdlib>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

namespace ratinglab {

PtyResult run_in_pty(const std::string& program, const std::string& workdir,
                     const std::vector<std::string>& args, int columns,
                     const std::vector<std::pair<std::string, std::string>>& env) {
  // A bare name is resolved through program_path; a name containing a slash is used as given.
  const std::string exe = program.find('/') == std::string::npos ? program_path(program) : program;
  struct winsize size = {};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    if (::chdir(workdir.c_str()) != 0) _exit(127);
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    // argv[0] is the resolved path, followed by args and the terminating null that execv requires.
    std::vector<char*> argv = {const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    _exit(127);
  }
  PtyResult r;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n > 0) r.out.append(buf, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;  // EIO once the program and its children closed the terminal
  }
  ::close(master);
  int st = 0;
  ::waitpid(pid, &st, 0);
  // A signalled child is reported the way a shell reports it, e.g. SIGKILL (9) gives 137.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

}  // namespace ratinglab
