/*
 * Sets up a folder that holds a limited number of bytes. kinds() checks once per process whether a
 * tmpfs can be mounted. The constructors create and resolve the folder, then either mount a tmpfs
 * of the byte limit on it or leave it for the preload shim. env() gives a child run the shim's
 * environment and is empty for the tmpfs. The destructor unmounts only a tmpfs. temporaries_under
 * lists any temporaries left behind afterwards.
 */
#include "small_disk.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <sys/mount.h>
#include <unistd.h>

namespace ratinglab {

namespace {

bool mount_tmpfs(const std::string& folder, int64_t bytes) {
  const std::string options = "size=" + std::to_string(bytes);
  return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Only root can mount here. A throwaway folder under the temp directory gets a 64 KiB tmpfs as a
// trial, which is unmounted and removed at once; false means only the shim is offered.
bool mounting_works() {
  if (::geteuid() != 0) return false;
  std::string probe = std::filesystem::temp_directory_path().string() + "/ratinglab-mount-XXXXXX";
  if (!::mkdtemp(probe.data())) return false;
  const bool ok = mount_tmpfs(probe, 1 << 16);
  if (ok) ::umount2(probe.c_str(), MNT_DETACH);
  ::rmdir(probe.c_str());
  return ok;
}

}  // namespace

std::vector<SmallDisk::Kind> SmallDisk::kinds() {
  // Static, so the mount trial runs once per process and every later call reuses its answer.
  static const bool tmpfs = mounting_works();
  if (tmpfs) return {Kind::tmpfs, Kind::shim};
  return {Kind::shim};
}

const char* SmallDisk::name(Kind kind) { return kind == Kind::tmpfs ? "tmpfs" : "write shim"; }

SmallDisk::SmallDisk(const std::string& folder, int64_t bytes)
    : SmallDisk(folder, bytes, kinds().front()) {}

SmallDisk::SmallDisk(const std::string& folder, int64_t bytes, Kind kind)
    : bytes_(bytes), kind_(kind) {
  std::filesystem::create_directories(folder);
  // canonical resolves links, so the shim's prefix match against /proc/self/fd link targets sees
  // the same spelling. It needs the folder to exist, which is why create_directories runs first.
  folder_ = std::filesystem::canonical(folder).string();
  if (kind_ == Kind::tmpfs && !mount_tmpfs(folder_, bytes_))
    throw std::runtime_error("cannot mount a tmpfs on " + folder_);
}

SmallDisk::~SmallDisk() {
  // When a plain umount fails, for instance while the mount is busy, it is detached lazily
  // instead.
  if (kind_ == Kind::tmpfs && ::umount(folder_.c_str()) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
}

std::vector<std::pair<std::string, std::string>> SmallDisk::env() const {
  if (kind_ == Kind::tmpfs) return {};
  return {{"LD_PRELOAD", RATINGLAB_FULL_DISK_SHIM},
          {"RATINGLAB_FULL_DISK_FOLDER", folder_},
          {"RATINGLAB_FULL_DISK_BYTES", std::to_string(bytes_)},
          // Sanitizer builds: the shim is loaded before the sanitizer's runtime.
          {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
}

// Walks subfolders too; ".tmp-" may appear anywhere in a name, and the relative, sorted paths
// compare equal across runs.
std::vector<std::string> temporaries_under(const std::string& path) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(path))
    if (e.path().filename().string().find(".tmp-") != std::string::npos)
      found.push_back(std::filesystem::relative(e.path(), path).string());
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace ratinglab
