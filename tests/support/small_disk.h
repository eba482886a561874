// A folder that holds at most a given number of bytes, for tests of a full disk: the
// program must stop with exit status 3, leave every earlier output byte for byte and
// no temporary behind.
//
//   TempDir t;
//   SmallDisk disk(t / "work", 64 << 10);   // before the program's first run there
//   run_program("prepare_inputs", t / "work", {...}, disk.env());
//   EXPECT_TRUE(temporaries_under(t / "work").empty());
//
// tmpfs: when the test runs as root and mounting works, a tmpfs of that size is mounted
// on the folder (made when missing; anything in it is hidden while mounted) and
// unmounted at the end of the scope, its files with it.
// shim: otherwise, or when asked for, the folder stays as it is, and a program run with
// env() loads a shim (LD_PRELOAD) whose write(), pwrite() and fwrite() fail with ENOSPC
// once the files under the folder would take more than the bytes, counted as the tmpfs
// counts them (whole 4 KiB pages a file, from what is there when the program starts).
// Pass env() to run_program either way; it is empty for the tmpfs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ratinglab {

class SmallDisk {
public:
  enum class Kind { tmpfs, shim };

  // The kinds this machine offers: {tmpfs, shim} as root where a mount works, else {shim}.
  static std::vector<Kind> kinds();
  static const char* name(Kind kind);

  SmallDisk(const std::string& folder, int64_t bytes);  // the first of kinds()
  SmallDisk(const std::string& folder, int64_t bytes, Kind kind);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  Kind kind() const { return kind_; }
  std::vector<std::pair<std::string, std::string>> env() const;

private:
  std::string folder_;  // resolved
  int64_t bytes_;
  Kind kind_;
};

// Every file or folder under the path whose name holds ".tmp-" (a run's temporary),
// relative to the path, sorted.
std::vector<std::string> temporaries_under(const std::string& path);

}  // namespace ratinglab
