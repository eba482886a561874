/*
 * Renders raw bytes for messages: escaped() walks at most shown_bytes bytes and maps each to
 * itself or to an escape, and quoted() wraps that result in double quotes.
 */
#include "escaped.h"

namespace rl {

std::string escaped(std::string_view bytes) {
  static const char hex[] = "0123456789abcdef";
  std::string s;
  std::size_t n = bytes.size() < shown_bytes ? bytes.size() : shown_bytes;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    switch (c) {
      case '\r': s += "\\r"; break;
      case '\n': s += "\\n"; break;
      case '\t': s += "\\t"; break;
      case '\\': s += "\\\\"; break;
      default:
        if (c >= 32 && c < 127) {
          s.push_back(static_cast<char>(c));
        } else {
          s += "\\x";
          // High nibble first, then the low one: byte 200 gives 200>>4 = 12 and 200&15 = 8, so
          // "\xc8".
          s.push_back(hex[c >> 4]);
          s.push_back(hex[c & 15]);
        }
    }
  }
  if (n < bytes.size()) s += "...";
  return s;
}

std::string quoted(std::string_view bytes) {
  std::string s(1, '"');
  s += escaped(bytes);
  s.push_back('"');
  return s;
}

}  // namespace rl
