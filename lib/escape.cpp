/*
 * Builds the message form one input byte at a time. Each byte becomes at most four characters, so
 * the result is at most four times limit plus the "..." marker.
 */
#include "escape.h"

namespace rl {

std::string escaped(std::string_view bytes, std::size_t limit) {
  static const char hex[] = "0123456789ABCDEF";
  std::string s;
  const std::size_t n = bytes.size() < limit ? bytes.size() : limit;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    switch (c) {
      case '\r': s += "\\r"; break;
      case '\n': s += "\\n"; break;
      case '\t': s += "\\t"; break;
      case '\\': s += "\\\\"; break;
      default:
        // Control bytes other than \r, \n and \t, and bytes 127 to 255, become \x with two
        // uppercase hex digits: byte 200 gives "\xC8".
        if (c >= 32 && c < 127) {
          s.push_back(static_cast<char>(c));
        } else {
          s += "\\x";
          s.push_back(hex[c >> 4]);
          s.push_back(hex[c & 15]);
        }
    }
  }
  if (n < bytes.size()) s += "...";
  return s;
}

}  // namespace rl
