#include "staged_folder.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "fail.h"
#include "parallel.h"
#include "temp_files.h"

namespace gen {

namespace {

const char* const temp_prefix = ".make_dataset.tmp-";
const char* const list_files[] = {"probe.txt", "qualifying.txt", "qualifying_answers.txt",
                                  "movie_titles.txt"};

// Fixed buffers: the signal handler reads them and must not allocate.
char g_out[4096];
char g_temp[4096];
std::atomic<bool> g_made_out{false};  // OUT did not exist before this run
std::atomic<bool> g_stopping{false};  // a failure or a signal is ending the run

// Removes the folder and everything in it with system calls only, so that a signal
// handler may call it. Returns whether the folder is gone.
bool remove_tree(const char* path, int depth = 0) {
  int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || (::unlink(path) == 0);
  alignas(8) char buf[8192];
  for (;;) {
    long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      auto* e = reinterpret_cast<struct dirent64*>(buf + at);
      at += e->d_reclen;
      const char* name = e->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      if (::unlinkat(fd, name, 0) == 0 || errno != EISDIR || depth >= 4) continue;
      char sub[4096];
      std::size_t a = std::strlen(path), b = std::strlen(name);
      if (a + b + 2 > sizeof sub) continue;
      std::memcpy(sub, path, a);
      sub[a] = '/';
      std::memcpy(sub + a + 1, name, b + 1);
      remove_tree(sub, depth + 1);
    }
  }
  ::close(fd);
  return ::rmdir(path) == 0 || errno == ENOENT;
}

// Workers that are still writing create at most one more file each once the stop is
// seen, so a few passes remove everything.
void remove_temporary_folder() {
  g_stopping.store(true);
  for (int pass = 0; pass < 1000 && !remove_tree(g_temp); ++pass) {
    struct timespec pause {0, 1000000};
    ::nanosleep(&pause, nullptr);
  }
  if (g_made_out.load()) ::rmdir(g_out);  // only when empty
}

void on_signal(int signal) {
  remove_temporary_folder();
  rl::remove_all_temporaries();
  ::_exit(128 + signal);
}

void install_clean_up() {
  rl::set_fail_cleanup(remove_temporary_folder);
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &sa, nullptr);
}

[[noreturn]] void wait_for_the_end() {
  for (;;) ::pause();
}

void make_folder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
    rl::fail_output(path + ": cannot create folder: " + std::strerror(errno));
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    rl::fail_output(path + ": not a folder");
}

void make_folders(const std::string& path) {
  for (std::size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/' && path[i - 1] != '/') make_folder(path.substr(0, i));
  make_folder(path);
}

// Temporary folders of runs whose process is gone.
void remove_stale_folders(const std::string& out) {
  DIR* dir = ::opendir(out.c_str());
  if (!dir) return;
  const std::size_t k = std::strlen(temp_prefix);
  while (dirent* e = ::readdir(dir)) {
    if (std::strncmp(e->d_name, temp_prefix, k) != 0) continue;
    char* end = nullptr;
    long pid = std::strtol(e->d_name + k, &end, 10);
    if (*end != '\0' || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    remove_tree((out + "/" + e->d_name).c_str());
  }
  ::closedir(dir);
}

void set_buffer(char (&buffer)[4096], const std::string& text) {
  if (text.size() >= sizeof buffer) rl::fail_output(text + ": the path is too long");
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

void rename_or_stop(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0)
    rl::fail_output("cannot move " + from + " to " + to + ": " + std::strerror(errno));
}

// The new training_set/ takes the place of the old one in one step; the old one lands
// in the temporary folder.
void swap_training_set(const std::string& out, const std::string& temp) {
  const std::string now = out + "/training_set", next = temp + "/training_set";
  struct stat st;
  if (::lstat(now.c_str(), &st) != 0) return rename_or_stop(next, now);
  if (::renameat2(AT_FDCWD, next.c_str(), AT_FDCWD, now.c_str(), RENAME_EXCHANGE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS)
    rl::fail_output("cannot replace " + now + ": " + std::strerror(errno));
  rename_or_stop(now, temp + "/training_set.old");  // a file system without the exchange
  rename_or_stop(next, now);
}

// The earlier training_set/ after the swap: its files are removed on the workers, since
// freeing the blocks of files that have reached the disk waits on the disk, and the
// waits overlap (one remover takes several times as long on a busy disk).
void remove_earlier_set(const std::string& temp) {
  const std::string folder = temp + "/training_set";
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir))
      if (e->d_type != DT_DIR) names.push_back(e->d_name);
    ::closedir(dir);
  }
  rl::parallel_for(0, static_cast<int64_t>(names.size()) - 1, 64, [&](int64_t a, int64_t b, int) {
    for (int64_t i = a; i <= b; ++i) ::unlink((folder + "/" + names[static_cast<size_t>(i)]).c_str());
  });
  remove_tree(g_temp);  // what is left: the folders, and anything the listing missed
}

}  // namespace

std::string begin_staged_folder(const std::string& out) {
  struct stat st;
  const bool existed = ::stat(out.c_str(), &st) == 0;
  make_folders(out);
  set_buffer(g_out, out);
  g_made_out.store(!existed);
  const std::string temp = out + "/" + temp_prefix + std::to_string(::getpid());
  set_buffer(g_temp, temp);
  install_clean_up();
  remove_stale_folders(out);
  make_folder(temp);
  make_folder(temp + "/training_set");
  return temp;
}

void write_staged_file(const std::string& path, const char* data, std::size_t size) {
  if (g_stopping.load()) wait_for_the_end();
  const char* failed = nullptr;
  int error = 0;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) failed = "cannot create", error = errno;
  while (!failed && size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = "write failed", error = n < 0 ? errno : ENOSPC;
      break;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  if (fd >= 0 && ::close(fd) != 0 && !failed) failed = "write failed", error = errno;
  if (!failed) return;
  // The first failure speaks; workers failing beside it wait for the end.
  if (g_stopping.exchange(true)) wait_for_the_end();
  rl::fail_output(path + ": " + failed + ": " + std::strerror(error));
}

void commit_staged_folder() {
  const std::string out = g_out, temp = g_temp;
  // The entries move with the stop signals held back, so a stop leaves either set whole.
  sigset_t stops, before;
  sigemptyset(&stops);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
  ::pthread_sigmask(SIG_BLOCK, &stops, &before);
  swap_training_set(out, temp);
  for (const char* name : list_files) rename_or_stop(temp + "/" + name, out + "/" + name);
  g_made_out.store(false);  // OUT now holds the new set
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  remove_earlier_set(temp);
}

}  // namespace gen
