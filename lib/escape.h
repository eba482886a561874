// Bytes of an input as they appear in a message: printable ASCII as it is, the rest
// escaped (\r, \n, \t, \\, \xNN), cut after `limit` bytes with "...".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rl {

std::string escaped(std::string_view bytes, std::size_t limit = 80);

}  // namespace rl
