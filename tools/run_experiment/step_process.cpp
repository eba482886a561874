#include "step_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fail.h"

namespace step {

namespace {

volatile sig_atomic_t g_child = 0;

// SIGTERM or SIGHUP sent to the runner alone reaches the program, which then ends
// its own way (removing its temporaries); the runner reports how it ended.
void pass_on(int signal) {
  if (g_child > 0) ::kill(g_child, signal);
}

void set_handler(int signal, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(signal, &sa, nullptr);
}

int open_output(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) rl::fail_output(path + ": cannot be written: " + std::strerror(errno));
  return fd;
}

void write_all(int fd, const char* data, std::size_t size, const std::string& path) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) rl::fail_output(path + ": cannot be written: " + std::strerror(errno));
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// In the child: the descriptors, the signals back to their defaults, the folder, exec.
[[noreturn]] void start_program(const Command& c, int out_fd, int err_fd) {
  int in_fd = ::open("/dev/null", O_RDONLY);
  if (in_fd < 0 || ::dup2(in_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) _exit(exit_not_started);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(s, SIG_DFL);
  std::string why;
  if (!c.dir.empty() && ::chdir(c.dir.c_str()) != 0) {
    why = "cannot enter " + c.dir + ": " + std::strerror(errno);
  } else {
    std::vector<char*> args;
    for (const std::string& a : c.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    why = "cannot run " + c.argv[0] + ": " + std::strerror(errno);
  }
  std::string line = rl::program_name() + ": " + why + "\n";
  (void)!::write(2, line.data(), line.size());
  _exit(exit_not_started);
}

// Reads what is there into the log; false once the pipe is closed (or, when it does
// not block, once nothing more is waiting).
bool read_some(int fd, int log_fd, const std::string& log_path, const OutputSink& on_output, double seconds) {
  char buf[1 << 14];
  ssize_t n = ::read(fd, buf, sizeof buf);
  if (n < 0) return errno == EINTR;
  if (n == 0) return false;
  write_all(log_fd, buf, static_cast<std::size_t>(n), log_path);
  on_output(std::string_view(buf, static_cast<std::size_t>(n)), seconds);
  return true;
}

}  // namespace

Outcome run(const Command& command, const OutputSink& on_output,
            const std::function<void(double seconds)>& on_tick) {
  const int log_fd = open_output(command.log_path);
  const int err_fd = open_output(command.err_path);
  int pipe_fd[2];
  if (::pipe2(pipe_fd, O_CLOEXEC) != 0) rl::fail_output(std::string("cannot make a pipe: ") + std::strerror(errno));

  // The terminal's Ctrl-C and Ctrl-\ reach the program itself (same process group).
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
  set_handler(SIGTERM, pass_on);
  set_handler(SIGHUP, pass_on);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid < 0) rl::fail_output(std::string("cannot start a process: ") + std::strerror(errno));
  if (pid == 0) start_program(command, pipe_fd[1], err_fd);
  g_child = pid;
  ::close(pipe_fd[1]);
  ::close(err_fd);
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };

  bool open = true;
  int wait_status = 0;
  struct rusage usage;
  std::memset(&usage, 0, sizeof usage);
  for (;;) {
    struct pollfd p = {pipe_fd[0], POLLIN, 0};
    // Once the pipe is closed the program is about to end: look often.
    if (::poll(&p, open ? 1 : 0, open ? 100 : 5) > 0)
      open = read_some(pipe_fd[0], log_fd, command.log_path, on_output, elapsed());
    on_tick(elapsed());
    pid_t done = ::wait4(pid, &wait_status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) rl::fail_output(std::string("cannot wait for the program: ") + std::strerror(errno));
  }
  Outcome out;
  out.seconds = elapsed();
  g_child = 0;
  // What the program wrote last is in the pipe still (unless something it started
  // keeps the pipe open: then only what is there now).
  ::fcntl(pipe_fd[0], F_SETFL, O_NONBLOCK);
  while (open && read_some(pipe_fd[0], log_fd, command.log_path, on_output, out.seconds)) {
  }
  ::close(pipe_fd[0]);
  if (::close(log_fd) != 0) rl::fail_output(command.log_path + ": cannot be written: " + std::strerror(errno));
  out.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  out.peak_memory_bytes = static_cast<int64_t>(usage.ru_maxrss) * 1024;
  return out;
}

}  // namespace step
