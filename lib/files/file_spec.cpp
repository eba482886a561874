/*
 * Computes the exact byte size a file layout should have from header counts and table shapes,
 * checking every product and sum for int64 overflow, and stops with a message naming the file, the
 * counts and the actual length when a length or a header count is off. INT64_MAX stands for a size
 * too large to compute, so it can never match a real length.
 */
#include "file_spec.h"

#include <cstdint>
#include <sys/stat.h>

#include "fail.h"

namespace rl {

// Example: fixed 16 with {{2, 4}, {5, 3}} gives 16 + 8 + 15 = 39. A negative count, or any
// overflow, returns INT64_MAX at once.
int64_t layout_bytes(int64_t fixed, std::initializer_list<std::pair<int64_t, int64_t>> tables) {
  int64_t total = fixed;
  for (const auto& [count, size] : tables) {
    int64_t bytes;
    if (count < 0 || __builtin_mul_overflow(count, size, &bytes) ||
        __builtin_add_overflow(total, bytes, &total))
      return INT64_MAX;
  }
  return total;
}

// Bounds 0..A give A + 1 elements. A hi one below lo gives 0, and any lower hi gives -1. With dims
// 1 the second bounds count as 1.
int64_t TableShape::count() const {
  int64_t n1 = hi1 - lo1 + 1, n2 = dims > 1 ? hi2 - lo2 + 1 : 1;
  if (n1 < 0 || n2 < 0) return -1;
  int64_t n;
  return __builtin_mul_overflow(n1, n2, &n) ? INT64_MAX : n;
}

int64_t tables_bytes(int64_t fixed, const std::vector<TableShape>& tables) {
  int64_t total = fixed;
  for (const TableShape& t : tables) {
    int64_t bytes, n = t.count();
    if (n < 0 || __builtin_mul_overflow(n, static_cast<int64_t>(t.width), &bytes) ||
        __builtin_add_overflow(total, bytes, &total))
      return INT64_MAX;
  }
  return total;
}

int64_t length_of(const std::string& mapped) {
  struct stat st;
  if (::stat(mapped.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

void fail_length(const std::string& mapped, std::string_view fields, int64_t expected,
                 int64_t length) {
  std::string t = mapped + ": " + std::string(fields) + " gives ";
  t += expected == INT64_MAX ? std::string("more bytes than a file can hold")
                             : std::to_string(expected) + " bytes";
  t += ", the file holds " + std::to_string(length);
  fail_input(t);
}

void require_length(const std::string& mapped, std::string_view fields, int64_t expected,
                    int64_t length) {
  // A missing file's -1 from length_of never equals a size built from a non-negative fixed part,
  // so it fails here too.
  if (expected != length) fail_length(mapped, fields, expected, length);
}

void check_count(const std::string& mapped, const char* field, int64_t value, int64_t lo,
                 int64_t hi) {
  if (value < lo || value > hi)
    fail_input(mapped + ": " + field + " holds " + std::to_string(value) + ", expected " +
               std::to_string(lo) + ".." + std::to_string(hi));
}

std::string field_text(const char* field, int64_t value) {
  return std::string(field) + " " + std::to_string(value);
}

}  // namespace rl
