// The one stderr line that stops a run on a bad line of a text input.
#pragma once

#include <cstdint>
#include <string_view>

namespace rl {

// Stops the run with exit status 2 and one stderr line
// "FILE: FIELD at line N: VALUE, expected EXPECTED" (", expected ..." left out when
// EXPECTED is empty). VALUE is shown as given: pass raw bytes through quoted().
[[noreturn]] void fail_line(std::string_view file, std::string_view field, int64_t line,
                            std::string_view value, std::string_view expected);

}  // namespace rl
