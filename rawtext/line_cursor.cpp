/*
 * Each next() call finds the following LF with memchr, returns the text before it and moves p past
 * it.
 */
#include "line_cursor.h"

#include <cstring>

namespace rl {

bool LineCursor::next(std::string_view& out) {
  if (p >= end) return false;
  const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
  const char* e = lf ? lf : end;
  if (e > p && e[-1] == '\r') --e;
  out = std::string_view(p, static_cast<std::size_t>(e - p));
  p = lf ? lf + 1 : end;
  ++line;
  return true;
}

}  // namespace rl
