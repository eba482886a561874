/*
 * Implements the checked file, sizing and index operations of the error reports. Each check runs
 * before the rl record-file call it guards and, on failure, calls runtime_stop with a status and a
 * message naming the mapped path. InputFile keeps the file's length and the running offset, so
 * input_bytes can spot a short read before it happens. check_sizing trial-allocates a table before
 * it is dimensioned. index_stop sends an out-of-range index to runtime_stop when checked and to
 * fail_input otherwise.
 */
#include "checked_io.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "fail.h"
#include "paths.h"
#include "record_file.h"

namespace er {

namespace {

// Formats a range as "lo..hi", e.g. 1..5.
std::string span(int64_t lo, int64_t hi) { return std::to_string(lo) + ".." + std::to_string(hi); }

}  // namespace

void check_inputs_checked(const rl::Usage& usage) {
  for (const rl::InputFile& in : usage.inputs) {
    const std::string mapped = rl::map_path(in.path);
    struct stat st;
    // A directory at the path counts the same as a missing file.
    const bool there = ::stat(mapped.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    // Every open is checked: a missing file stops even where it is only loaded.
    if (!there || ::access(mapped.c_str(), R_OK) != 0)
      runtime_stop(stop_open, "cannot open " + mapped + " for reading: " +
                                  (there ? std::strerror(errno) : "no such file") +
                                  "; it is written by " + in.writer);
    // An empty file stops only when the input is marked used; a loaded-only input of length 0
    // passes this check.
    if (st.st_size == 0 && in.need == rl::Need::used)
      runtime_stop(stop_short_read, mapped + " is empty; it is written by " + in.writer);
  }
}

void input_open(InputFile& f, const std::string& path, int slot) {
  f = InputFile{};
  f.slot = slot;
  f.path = rl::map_path(path);
  // The access test comes before open_file so that the message can carry the system's errno text.
  if (::access(f.path.c_str(), R_OK) != 0)
    runtime_stop(stop_open, "cannot open " + f.path + " for reading: " + std::strerror(errno));
  if (!rl::open_file(path, rl::binary_mode, slot)) runtime_stop(stop_open, "cannot open " + f.path);
  f.length = rl::file_length(slot);
}

void input_bytes(InputFile& f, int64_t position, void* destination, std::size_t n,
                 const char* field) {
  // Positions are 1-based and 0 continues from the offset: position 5 with n = 4 starts at offset
  // 4, needs a length of at least 8, and leaves the offset at 8.
  int64_t start = position >= 1 ? position - 1 : f.offset;
  int64_t need = static_cast<int64_t>(n);
  if (start + need > f.length)
    runtime_stop(stop_short_read, f.path + ": " + field + " needs " + std::to_string(need) +
                                      " bytes from offset " + std::to_string(start) +
                                      ", the file holds " + std::to_string(f.length));
  rl::get_bytes(f.slot, position, destination, n);
  f.offset = start + need;
}

// A failed close of a record file stops in the layer with the write-failure status.
void input_close(InputFile& f) { rl::close_file(f.slot); }
// Slot 0 stands for every open slot.
void input_close_all() { rl::close_file(0); }

void output_open(const std::string& path, bool checked, int slot) {
  std::string mapped = rl::map_path(path);
  if (checked) {
    auto cut = mapped.find_last_of('/');
    // "a/b.txt" gives folder "a", "/b.txt" gives "/", and a bare name gives ".".
    std::string folder = cut == std::string::npos ? "." : mapped.substr(0, cut == 0 ? 1 : cut);
    if (::access(folder.c_str(), W_OK) != 0)
      runtime_stop(stop_open, "cannot open " + mapped + " for writing: " + std::strerror(errno));
  }
  rl::open_file(path, rl::output_mode, slot);
}

void output_close(int slot) { rl::close_file(slot); }

void check_sizing(const rl::TableShape& t) {
  std::string bounds = span(t.lo1, t.hi1) + (t.dims > 1 ? " x " + span(t.lo2, t.hi2) : "");
  // hi = lo - 1 is an empty table and is allowed (1..0); anything lower, such as 1..-1, counts as
  // crossed bounds.
  if (t.hi1 < t.lo1 - 1 || (t.dims > 1 && t.hi2 < t.lo2 - 1))
    runtime_stop(stop_index, std::string("cannot size table ") + t.name + " as " + bounds);
  const uint64_t n = static_cast<uint64_t>(t.count());
  if (n == 0) return;
  std::string what = std::string("cannot allocate table ") + t.name + " as " + bounds;
  // Guards the product n * width against overflowing size_t before calloc multiplies them.
  if (n > SIZE_MAX / static_cast<uint64_t>(t.width)) runtime_stop(stop_allocation, what);
  // A trial allocation first: the table layer would stop with its own status.
  void* p = std::calloc(static_cast<std::size_t>(n), static_cast<std::size_t>(t.width));
  if (!p) runtime_stop(stop_allocation, what + " (" + std::to_string(n * t.width) + " bytes)");
  std::free(p);
}

void index_stop(bool checked, const char* table, int64_t i, int64_t lo, int64_t hi,
                const char* source, int64_t entry) {
  std::string where = std::string(source);
  if (entry > 0) where += " of probe entry " + std::to_string(entry);
  std::string text = std::string(table) + " index " + std::to_string(i) + " outside " +
                     span(lo, hi) + " (" + where + ")";
  // Checked programs stop with the index status; unchecked ones go through fail_input with the
  // same text.
  if (checked) runtime_stop(stop_index, text);
  rl::fail_input(text);
}

}  // namespace er
