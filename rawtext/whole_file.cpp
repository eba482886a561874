/*
 * Loads a regular file whole: opens it read-only with close-on-exec and refuses anything that
 * fstat does not report as a regular file. It sizes the string from st_size and reads until the
 * string is full, at end of file or on an error. A short read still returns true, with the string
 * cut to the bytes actually read.
 */
#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rl {

bool read_whole_file(const std::string& path, std::string& bytes) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t have = 0;
  while (have < bytes.size()) {
    ssize_t r = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (r <= 0) break;
    have += static_cast<std::size_t>(r);
  }
  ::close(fd);
  bytes.resize(have);
  return true;
}

}  // namespace rl
