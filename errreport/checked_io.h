// File operations, table sizing and index checks shared by both error reports. Checked
// (errreport_b), every operation is checked and the first failure stops the program
// with its runtime error; unchecked, the shared file modules do the reading and an
// index outside its table stops with the bad-input status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "array.h"
#include "files/file_spec.h"
#include "program.h"
#include "stops.h"

namespace er {

// The checked report's own input check, before anything is read: a used input that is
// missing (or cannot be read) is stop 1, one of length 0 stop 2, each naming the file and
// its writer; a missing loaded-only input gives one warning.
void check_inputs_checked(const rl::Usage& usage);

// An input record file read front to back, table by table, every read checked. The
// layer does not say how many bytes a read delivered, so a read compares the bytes it
// needs with the file's length and the position where the read starts.
struct InputFile {
  int slot = 1;
  std::string path;    // the mapped path, for messages
  int64_t length = 0;
  int64_t offset = 0;  // where a read at position 0 starts
};

void input_open(InputFile& f, const std::string& path, int slot = 1);
// position as the record files take it: 0 = where the previous read ended.
void input_bytes(InputFile& f, int64_t position, void* destination, std::size_t n,
                 const char* field);
template <class T>
void input_value(InputFile& f, const char* field, T& value) {
  input_bytes(f, 0, &value, sizeof(T), field);
}
void input_close(InputFile& f);
// Closes every open slot.
void input_close_all();

// Bounds that cross are stop 5; a table whose bytes cannot be allocated is stop 4.
void check_sizing(const rl::TableShape& shape);

// Sizes the table as the shape says (checked) and reads it whole from the position.
template <class T>
void input_table(InputFile& f, const rl::TableShape& shape, rl::Array<T>& a,
                 int64_t position = 0) {
  check_sizing(shape);
  if (shape.dims == 1)
    a.dim(shape.lo1, shape.hi1);
  else
    a.dim(shape.lo1, shape.hi1, shape.lo2, shape.hi2);
  input_bytes(f, position, a.data(), a.bytes(), shape.name);
}

// An output text file in the dataset folder; checked, its open first makes sure its
// folder is there and writable, since the layer itself stops a failed output open with
// the write-failure status.
void output_open(const std::string& path, bool checked, int slot = 1);
void output_close(int slot = 1);

// Small tables of the report: checked, their sizing is checked as well.
template <class T>
void size_table(bool checked, rl::Array<T>& a, const char* table, int64_t lo1, int64_t hi1) {
  if (checked) check_sizing({table, 1, lo1, hi1, 1, 1, static_cast<int>(sizeof(T))});
  a.dim(lo1, hi1);
}
template <class T>
void size_table(bool checked, rl::Array<T>& a, const char* table, int64_t lo1, int64_t hi1,
                int64_t lo2, int64_t hi2) {
  if (checked) check_sizing({table, 2, lo1, hi1, lo2, hi2, static_cast<int>(sizeof(T))});
  a.dim(lo1, hi1, lo2, hi2);
}

// An index i into the table's range lo..hi, taken from SOURCE at probe entry ENTRY
// (0 when no entry is meant).
[[noreturn]] void index_stop(bool checked, const char* table, int64_t i, int64_t lo, int64_t hi,
                             const char* source, int64_t entry);
inline void check_index(bool checked, int64_t i, int64_t lo, int64_t hi, const char* table,
                        const char* source, int64_t entry) {
  if (i < lo || i > hi) [[unlikely]]
    index_stop(checked, table, i, lo, hi, source, entry);
}

}  // namespace er
