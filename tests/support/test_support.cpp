/*
 * Runs the toolkit's built programs as child processes and gives tests the file helpers they
 * compare outputs with. run_program makes its own TempDir for the child's stdin, stdout and stderr
 * files, forks, redirects those files and sets the extra environment variables. It then execs the
 * program, while the parent waits with wait4 for the exit status and peak memory. The parent reads
 * the captured output back before that TempDir is removed.
 */
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ratinglab {

std::string program_path(const std::string& name) {
  return std::string(RATINGLAB_BIN_DIR) + "/" + name;
}

TempDir::TempDir() {
  std::string tmpl = std::filesystem::temp_directory_path().string() + "/ratinglab-test-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so it gets a writable NUL-terminated copy of the
  // template.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
  std::filesystem::remove_all(path, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

void write_file(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  // Missing parent folders are made first, so a fixture can write a deep path into an empty
  // TempDir.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void make_dirs(const std::string& path) { std::filesystem::create_directories(path); }

std::vector<std::string> list_folder(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> folder_state(const std::string& path) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(path)) {
    std::string line = std::filesystem::relative(e.path(), path).string();
    // Folders appear as bare relative paths; only regular files carry size and write time, so a
    // rewrite that keeps the size still shows.
    if (e.is_regular_file())
      line += " " + std::to_string(e.file_size()) + " " +
              std::to_string(e.last_write_time().time_since_epoch().count());
    files.push_back(line);
  }
  std::sort(files.begin(), files.end());
  return files;
}

RunResult run_program(const std::string& name, const std::string& workdir,
                      const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& env,
                      const std::string& stdin_bytes) {
  TempDir io;
  std::string in_path = io / "stdin", out_path = io / "stdout", err_path = io / "stderr";
  write_file(in_path, stdin_bytes);
  // A name without a slash is taken from the build's bin folder; anything with a slash is run as
  // given.
  std::string exe = name.find('/') == std::string::npos ? program_path(name) : name;
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // In the child, _exit with 127 reports that the program could not be started, without running
    // the parent's copied exit handlers or flushing its stdio buffers.
    if (::chdir(workdir.c_str()) != 0) _exit(127);
    int in = ::open(in_path.c_str(), O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Runs after fork, so these override inherited variables of the same name for the child only.
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int st = 0;
  struct rusage usage {};
  ::wait4(pid, &st, 0, &usage);
  RunResult r;
  // A child killed by signal 9 reports 137, which keeps signal deaths apart from ordinary exit
  // codes.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  // On Linux ru_maxrss is already in KiB.
  r.peak_kb = usage.ru_maxrss;
  // Read here because io and the files in it are removed when the function returns.
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

}  // namespace ratinglab
