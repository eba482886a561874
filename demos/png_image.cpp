// PNG encoding of the surface through zlib: an 8-bit RGB image, filter type 0 on
// every row, the rows deflated at the best compression.
#include <cstdint>
#include <string>
#include <zlib.h>

#include "fail.h"
#include "graphics.h"

namespace rl {

namespace {

void put_be32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xff));
}

// Length, type, data, and the CRC over type and data.
void put_chunk(std::string& out, const char* type, const std::string& data) {
  put_be32(out, static_cast<uint32_t>(data.size()));
  std::string typed(type, 4);
  typed += data;
  out += typed;
  put_be32(out, static_cast<uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// Filter type 0 before every row, then the row's RGB triples.
std::string scanlines(const Surface& s) {
  std::string raw;
  raw.reserve(static_cast<std::size_t>(graphics_height) * (1 + 3 * graphics_width));
  for (int y = 0; y < graphics_height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < graphics_width; ++x)
      raw.append(reinterpret_cast<const char*>(s.palette[s.pixels(y, x)]), 3);
  }
  return raw;
}

// The zlib stream (header, deflate data, Adler-32) of the bytes.
std::string deflated(const std::string& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string z(size, '\0');
  int status = compress2(reinterpret_cast<Bytef*>(z.data()), &size,
                         reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                         Z_BEST_COMPRESSION);
  if (status != Z_OK) fail_output("the image could not be compressed (zlib status " + std::to_string(status) + ")");
  z.resize(size);
  return z;
}

}  // namespace

std::string graphics_png(const Surface& s) {
  std::string header;
  put_be32(header, graphics_width);
  put_be32(header, graphics_height);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace

  std::string png("\x89PNG\r\n\x1a\n", 8);
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", deflated(scanlines(s)));
  put_chunk(png, "IEND", "");
  return png;
}

}  // namespace rl
