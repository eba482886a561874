#include "temp_files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#include <unistd.h>

namespace rl {

namespace {

// Fixed blocks that are never moved once published, so the signal handler can walk
// them while the main thread appends.
constexpr int block_size = 1024;
constexpr int max_blocks = 256;

struct Entry {
  std::atomic<char*> path{nullptr};  // null once forgotten
};

std::atomic<Entry*> g_blocks[max_blocks];
std::atomic<int> g_count{0};

Entry& entry(int index) {
  return g_blocks[index / block_size].load(std::memory_order_acquire)[index % block_size];
}

}  // namespace

std::string temporary_name(const std::string& target) {
  return target + ".tmp-" + std::to_string(::getpid());
}

int register_temporary(const std::string& temp_path) {
  int index = g_count.load(std::memory_order_relaxed);
  int block = index / block_size;
  if (block >= max_blocks) return -1;  // beyond 262144 outputs: not recorded
  if (!g_blocks[block].load(std::memory_order_acquire))
    g_blocks[block].store(new Entry[block_size], std::memory_order_release);
  entry(index).path.store(strdup(temp_path.c_str()), std::memory_order_release);
  g_count.store(index + 1, std::memory_order_release);
  return index;
}

void forget_temporary(int index) {
  if (index < 0 || index >= g_count.load(std::memory_order_acquire)) return;
  char* p = entry(index).path.exchange(nullptr, std::memory_order_acq_rel);
  std::free(p);
}

void remove_all_temporaries() noexcept {
  int n = g_count.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i) {
    char* p = entry(i).path.exchange(nullptr, std::memory_order_acq_rel);
    if (p) ::unlink(p);  // the string is left allocated: free() is not signal-safe
  }
}

namespace {

// Leftover temporaries in one folder whose process is gone, by the name of the file
// each stands for.
using StaleByTarget = std::unordered_map<std::string, std::vector<std::string>>;

StaleByTarget list_stale(const std::string& folder) {
  StaleByTarget found;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return found;
  const pid_t self = ::getpid();
  while (struct dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    const auto mark = name.rfind(".tmp-");
    if (mark == std::string::npos || mark == 0) continue;
    const char* digits = e->d_name + mark + 5;
    char* end = nullptr;
    long pid = std::strtol(digits, &end, 10);
    if (*digits < '0' || *digits > '9' || *end != '\0' || pid <= 0 || pid == self) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    found[name.substr(0, mark)].push_back(name);
  }
  ::closedir(dir);
  return found;
}

// Each folder is listed once, at the first output a run opens there: a run that
// writes thousands of files into one folder does not list it thousands of times.
std::mutex g_stale_lock;
std::unordered_map<std::string, StaleByTarget> g_stale;

}  // namespace

void remove_stale_temporaries(const std::string& target) {
  auto slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::lock_guard<std::mutex> hold(g_stale_lock);
  auto in_folder = g_stale.find(folder);
  if (in_folder == g_stale.end()) in_folder = g_stale.emplace(folder, list_stale(folder)).first;
  auto stale = in_folder->second.find(name);
  if (stale == in_folder->second.end()) return;
  for (const std::string& file : stale->second) ::unlink((folder + "/" + file).c_str());
  in_folder->second.erase(stale);
}

}  // namespace rl
