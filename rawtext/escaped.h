// Raw bytes as a message shows them, so that a bad line's control bytes neither vanish
// nor upset the terminal: printable ASCII as it is; CR, LF, tab and the backslash as
// \r \n \t \\; every other byte as \xNN (two lowercase hexadecimal digits). Only the
// first shown_bytes bytes are shown, followed by "..." when there are more.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rl {

constexpr std::size_t shown_bytes = 60;

std::string escaped(std::string_view bytes);

// escaped() in double quotes.
std::string quoted(std::string_view bytes);

}  // namespace rl
