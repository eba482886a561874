// Walking the lines of a text held in memory.
#pragma once

#include <cstdint>
#include <string_view>

namespace rl {

// A line ends at LF; a CR right before that LF (or at the very end of the text) is not
// part of the line. The last line may lack its LF; a text that ends with a line end has
// no empty line after it.
struct LineCursor {
  const char* p;
  const char* end;
  int64_t line = 0;  // 1-based number of the line last returned
  explicit LineCursor(std::string_view text) : p(text.data()), end(text.data() + text.size()) {}
  bool next(std::string_view& out);
};

}  // namespace rl
