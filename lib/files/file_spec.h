// What every file-layout module says about a file of the chains, and the checks that
// keep a damaged file from sizing tables beyond what it holds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program.h"

namespace rl {

// A file as the programs name it: its name, its usual folder ("C:\ratinglab\dataset\",
// "data/", or "" for the working folder) and the program(s) that write it.
struct FileSpec {
  const char* name;
  const char* folder;
  const char* writer;

  std::string path() const { return std::string(folder) + name; }
  std::string path_in(std::string_view other_folder) const {
    return std::string(other_folder) + name;
  }
  InputFile input(Need need = Need::used) const { return {path(), writer, need}; }
  InputFile input_in(std::string_view other_folder, Need need = Need::used) const {
    return {path_in(other_folder), writer, need};
  }
};

// One table of a layout, as it is sized: its name, its bounds (a one-dimensional table
// has dims 1 and only the first bounds) and the bytes of one element. A reader that
// checks every read takes the tables of a layout in file order from a list of these.
struct TableShape {
  const char* name;
  int dims;
  int64_t lo1, hi1, lo2, hi2;
  int width;
  // Elements; -1 when the bounds cross (a negative count).
  int64_t count() const;
};

// Bytes of `fixed` header bytes and the tables; INT64_MAX when a table's bounds cross
// or the sum does not fit.
int64_t tables_bytes(int64_t fixed, const std::vector<TableShape>& tables);

// Bytes of a layout made of tables of count x element size each, plus `fixed` bytes;
// INT64_MAX when the sum does not fit (then it never equals a real file's length).
int64_t layout_bytes(int64_t fixed, std::initializer_list<std::pair<int64_t, int64_t>> tables);

// Length in bytes of the (mapped) file, -1 when it is not there.
int64_t length_of(const std::string& mapped);

// Stops with exit 2: "PATH: FIELDS gives EXPECTED bytes, the file holds LENGTH", where
// FIELDS names the header counts with their values ("NCAT 480190").
[[noreturn]] void fail_length(const std::string& mapped, std::string_view fields,
                              int64_t expected, int64_t length);
// The same check: stops when the length is not the one expected.
void require_length(const std::string& mapped, std::string_view fields, int64_t expected,
                    int64_t length);

// A header count outside lo..hi stops with exit 2, naming the field and its value.
void check_count(const std::string& mapped, const char* field, int64_t value, int64_t lo,
                 int64_t hi);

// "NAME VALUE" for fail_length.
std::string field_text(const char* field, int64_t value);

}  // namespace rl
