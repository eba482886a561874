// Loaded with LD_PRELOAD by SmallDisk (small_disk.h) when no tmpfs can be mounted: the
// files under one folder may hold at most a given number of bytes, counted as a tmpfs
// counts them (whole 4 KiB pages a file), starting from the files already there.
// write(), pwrite() and fwrite() to a file under the folder fail with ENOSPC once it
// would take more (an fwrite also sets the stream's error flag). Space given back by
// removing or truncating a file is not counted again.
//
//   RATINGLAB_FULL_DISK_FOLDER  the folder, absolute and resolved (no links)
//   RATINGLAB_FULL_DISK_BYTES   the bytes its files may take
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int64_t page = 4096;

char g_folder[4096];             // with a final "/"; plain bytes, set before any
std::size_t g_folder_size = 0;   // C++ initialisation of this library runs
int64_t g_limit = -1;            // -1: no folder named, the shim does nothing
std::atomic<int64_t> g_used{0};  // bytes taken, in whole pages a file

int64_t pages_of(int64_t bytes) { return (bytes + page - 1) / page * page; }

int64_t taken_under(const std::string& folder) {
  int64_t sum = 0;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    std::string path = folder + "/" + name;
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) sum += taken_under(path);
    if (S_ISREG(st.st_mode)) sum += pages_of(st.st_size);
  }
  ::closedir(d);
  return sum;
}

__attribute__((constructor)) void start() {
  const char* folder = std::getenv("RATINGLAB_FULL_DISK_FOLDER");
  const char* bytes = std::getenv("RATINGLAB_FULL_DISK_BYTES");
  if (!folder || !*folder || !bytes || !*bytes) return;
  g_folder_size = std::strlen(folder) + 1;
  if (g_folder_size >= sizeof g_folder) return;
  std::memcpy(g_folder, folder, g_folder_size - 1);
  g_folder[g_folder_size - 1] = '/';
  g_used = taken_under(folder);
  g_limit = std::strtoll(bytes, nullptr, 10);
}

// Whether the descriptor is a file under the folder; its size when it is.
bool under_folder(int fd, int64_t& size) {
  if (g_limit < 0) return false;
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  if (std::strncmp(path, g_folder, g_folder_size) != 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = st.st_size;
  return true;
}

// Takes the pages a file of `from` bytes needs to grow to `to`; false when they are
// not there.
bool take(int64_t from, int64_t to) {
  const int64_t more = pages_of(to) - pages_of(from);
  if (more <= 0) return true;
  int64_t used = g_used.load();
  do {
    if (used + more > g_limit) return false;
  } while (!g_used.compare_exchange_weak(used, used + more));
  return true;
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t n) {
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  int64_t size = 0;
  if (n > 0 && under_folder(fd, size)) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const int64_t end = (at < 0 ? size : at) + static_cast<int64_t>(n);
    if (!take(size, end > size ? end : size)) {
      errno = ENOSPC;
      return -1;
    }
  }
  return real(fd, data, n);
}

ssize_t pwrite64(int fd, const void* data, size_t n, off_t at) {
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  int64_t size = 0;
  if (n > 0 && under_folder(fd, size)) {
    const int64_t end = at + static_cast<int64_t>(n);
    if (!take(size, end > size ? end : size)) {
      errno = ENOSPC;
      return -1;
    }
  }
  return real(fd, data, n, at);
}

ssize_t pwrite(int fd, const void* data, size_t n, off_t at) { return pwrite64(fd, data, n, at); }

// Buffered: the bytes still in the stream's buffer count as written.
size_t fwrite(const void* data, size_t size, size_t count, FILE* f) {
  static auto real = next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
  int64_t on_disk = 0;
  const int64_t n = static_cast<int64_t>(size * count);
  if (n > 0 && under_folder(fileno(f), on_disk)) {
    const int64_t pending = f->_IO_write_ptr - f->_IO_write_base;
    if (!take(on_disk + pending, on_disk + pending + n)) {
      f->_flags |= _IO_ERR_SEEN;
      errno = ENOSPC;
      return 0;
    }
  }
  return real(data, size, count, f);
}

}  // extern "C"
