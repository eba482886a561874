#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "fail.h"

namespace fz {

namespace {

[[noreturn]] void throw_stop(int status, const std::string& text) { throw Stop{status, text}; }

}  // namespace

void start_target(const char* name) {
  static bool started = false;
  if (started) return;
  started = true;
  rl::set_program_name(name);
  rl::set_fail_handler(throw_stop);
  // The readers print progress to the console; the fuzzer reports on stderr.
  int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    std::fflush(stdout);
    ::dup2(null, 1);
    ::close(null);
  }
}

bool refused_status(int status) {
  return status >= 1 && status <= 6 && status != rl::exit_output_failed;
}

void fail_target(const std::string& what) {
  std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
  std::abort();
}

InputFile::InputFile(const char* name) {
  fd_ = ::memfd_create(name, 0);
  if (fd_ < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

const std::string& InputFile::write(std::string_view bytes) {
  if (::ftruncate(fd_, 0) != 0 ||
      ::pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    std::perror("writing the fuzz input");
    std::abort();
  }
  return path_;
}

}  // namespace fz
