/*
 * Assembles the message "FILE: FIELD at line N: VALUE" piece by piece, adds the expected clause
 * only when one is given, and hands the text to fail_input.
 */
#include "bad_line.h"

#include <string>

#include "fail.h"

namespace rl {

void fail_line(std::string_view file, std::string_view field, int64_t line, std::string_view value,
               std::string_view expected) {
  std::string t;
  t.append(file).append(": ").append(field).append(" at line ").append(std::to_string(line));
  t.append(": ").append(value);
  if (!expected.empty()) t.append(", expected ").append(expected);
  fail_input(t);
}

}  // namespace rl
