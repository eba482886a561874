// What every fuzz target shares: stops that return to the target instead of ending
// the process, the fuzz input as a file for readers that take a path, and the leading
// bytes of an input taken as the reader's parameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fz {

// A stop of the program (rl::fail) as the target sees it.
struct Stop {
  int status;
  std::string text;
};

// Once per process: stops throw Stop, the console (stdout) goes to /dev/null, and the
// program name is set for messages.
void start_target(const char* name);

// Reports a broken property of the reader and aborts (the fuzzer keeps the input).
[[noreturn]] void fail_target(const std::string& what);

// Runs the reader and returns whether it accepted the input. A stop is a refusal the
// reader may make: the bad-input status (2), or one of errreport_b's runtime errors
// other than a failed write (1, 2, 4, 5, 6). Any other status aborts: a reader that
// only reads has no output to fail.
bool refused_status(int status);
template <class F>
bool accepts(F&& reader) {
  try {
    reader();
    return true;
  } catch (const Stop& s) {
    if (!refused_status(s.status)) fail_target("a reader stopped with status " +
                                               std::to_string(s.status) + ": " + s.text);
    return false;
  }
}

// A file in memory holding exactly the given bytes; path() names it for any reader
// (a /proc/self/fd path). One per target, rewritten for each input.
class InputFile {
public:
  explicit InputFile(const char* name);
  const std::string& write(std::string_view bytes);
  const std::string& path() const { return path_; }

private:
  int fd_ = -1;
  std::string path_;
};

// A folder in /dev/shm for readers that take a folder of fixed file names; removed with
// its files when the process ends. path() ends with "/".
class InputFolder {
public:
  InputFolder();
  const std::string& path() const { return path_; }
  // The file NAME in the folder holding exactly the bytes.
  void write(const std::string& name, std::string_view bytes);

private:
  std::string path_;
};

// The leading bytes of a fuzz input taken one by one as small parameters; what is left
// is the file or text the reader gets.
struct Params {
  std::string_view rest;
  explicit Params(const uint8_t* data, std::size_t size)
      : rest(reinterpret_cast<const char*>(data), size) {}
  // One byte (0 when the input is used up).
  uint8_t byte() {
    if (rest.empty()) return 0;
    uint8_t b = static_cast<uint8_t>(rest.front());
    rest.remove_prefix(1);
    return b;
  }
  // A part of the input: a two-byte little-endian length, then that many bytes (or what
  // is left).
  std::string_view part() {
    const std::size_t n = byte() | static_cast<std::size_t>(byte()) << 8;
    const std::string_view p = rest.substr(0, n);
    rest.remove_prefix(p.size());
    return p;
  }
};

}  // namespace fz
