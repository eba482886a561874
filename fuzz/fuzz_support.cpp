/*
 * Lets fuzz targets run readers that would otherwise end the process. start_target installs
 * throw_stop as the fail handler, so rl::fail throws a Stop that accepts catches. InputFile keeps
 * a single memfd that is rewritten for each input and named through a /proc/self/fd path.
 * InputFolder makes a temporary folder under /dev/shm and records it in folders(), and
 * remove_folders deletes those folders and their files at exit.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "fail.h"

namespace fz {

namespace {

[[noreturn]] void throw_stop(int status, const std::string& text) { throw Stop{status, text}; }

// The folders of this process, removed at its end.
std::vector<std::string>& folders() {
  static std::vector<std::string> list;
  return list;
}

void remove_folders() {
  for (const std::string& folder : folders()) {
    if (DIR* d = ::opendir(folder.c_str())) {
      while (const dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') ::unlink((folder + e->d_name).c_str());
      ::closedir(d);
    }
    ::rmdir(folder.c_str());
  }
}

}  // namespace

void start_target(const char* name) {
  static bool started = false;
  // Targets call this on every input, so only the first call does the setup.
  if (started) return;
  started = true;
  rl::set_program_name(name);
  rl::set_fail_handler(throw_stop);
  // The readers print progress to the console; the fuzzer reports on stderr.
  int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    // Flushing first sends any buffered console output to the old stdout before descriptor 1 is
    // replaced.
    std::fflush(stdout);
    ::dup2(null, 1);
    ::close(null);
  }
}

bool refused_status(int status) {
  // Status 3 is left out because a reader that only reads has nothing to write.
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
  // Truncating first keeps a shorter input from leaving behind the tail of a longer earlier one.
  if (::ftruncate(fd_, 0) != 0 ||
      ::pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    std::perror("writing the fuzz input");
    std::abort();
  }
  return path_;
}

InputFolder::InputFolder() {
  char folder[] = "/dev/shm/ratinglab-fuzz-XXXXXX";
  if (!::mkdtemp(folder)) fail_target("cannot make a folder in /dev/shm");
  path_ = std::string(folder) + "/";
  // The exit handler is registered only once, with the first folder, and it removes every folder
  // recorded.
  if (folders().empty()) std::atexit(remove_folders);
  folders().push_back(path_);
}

void InputFolder::write(const std::string& name, std::string_view bytes) {
  std::FILE* f = std::fopen((path_ + name).c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
    fail_target("cannot write " + path_ + name);
}

}  // namespace fz
