/*
 * Checks two demo programs: the exact console bytes of print_demo, and circle_demo's ring of dots,
 * both as rl::ring_dots computes it and as saved to a PNG. decode_png walks the PNG's chunks,
 * checks each CRC with crc32_ref, gathers the IDAT data and inflates it with zlib into an Image.
 * The circle test then requires the white pixels to be exactly the ring dots that fall on the
 * 640x480 surface. be32 and crc32_ref serve only decode_png.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <zlib.h>

#include "ring.h"
#include "test_support.h"

using namespace ratinglab;

namespace {

// Big-endian read of four bytes from `at`: the bytes 00 00 02 80 give 640.
uint32_t be32(const std::string& s, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

// Bit-by-bit reflected CRC-32 over n bytes from `from`; `0u - (c & 1)` is all ones when the low
// bit is set, so the polynomial is XORed in only then.
uint32_t crc32_ref(const std::string& s, std::size_t from, std::size_t n) {
  uint32_t c = 0xffffffffu;
  for (std::size_t i = from; i < from + n; ++i) {
    c ^= static_cast<uint8_t>(s[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

struct Image {
  uint32_t width = 0, height = 0;
  std::string rows;  // the inflated rows, each with its filter byte
  std::string rgb;   // rows without their filter bytes
};

// Reads an 8-bit RGB PNG, checking every CRC, and inflates its image data with zlib
// (which checks the Adler-32).
Image decode_png(const std::string& png) {
  Image img;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string z;
  std::size_t at = 8;
  bool end = false;
  // A chunk is 4 length bytes, 4 type bytes, the data and a 4-byte CRC, so 12 bytes beyond the
  // data; the PNG CRC covers type plus data, hence len + 4 bytes from at + 4.
  while (at + 12 <= png.size() && !end) {
    uint32_t len = be32(png, at);
    std::string type = png.substr(at + 4, 4);
    EXPECT_EQ(be32(png, at + 8 + len), crc32_ref(png, at + 4, len + 4)) << type;
    if (type == "IHDR") {
      img.width = be32(png, at + 8);
      img.height = be32(png, at + 12);
      // Bit depth 8, colour type 2 (RGB), and compression, filter and interlace methods all 0.
      EXPECT_EQ(png.substr(at + 16, 5), std::string("\x08\x02\x00\x00\x00", 5));
    } else if (type == "IDAT") {
      z += png.substr(at + 8, len);
    } else if (type == "IEND") {
      end = true;
    }
    at += 12 + len;
  }
  EXPECT_TRUE(end);
  // No bytes may follow IEND.
  EXPECT_EQ(at, png.size());
  // One filter byte plus 3 bytes per pixel: a width of 640 gives 1921 bytes a row.
  const std::size_t row = 1 + 3 * static_cast<std::size_t>(img.width);
  uLongf size = static_cast<uLongf>(img.height * row);
  img.rows.assign(size, '\0');
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(img.rows.data()), &size,
                       reinterpret_cast<const Bytef*>(z.data()), static_cast<uLong>(z.size())),
            Z_OK);
  EXPECT_EQ(size, img.height * row);
  // The size check keeps the loop from slicing rows that were not inflated; each filter byte must
  // be 0 (none), so the bytes after it are the pixels as they are.
  for (uint32_t y = 0; y < img.height && size == img.height * row; ++y) {
    EXPECT_EQ(img.rows[y * row], 0);
    img.rgb += img.rows.substr(y * row + 1, 3 * img.width);
  }
  return img;
}

}  // namespace

TEST(PrintDemo, WritesBlankZeroCrLfAndNothingElse) {
  TempDir dir;
  RunResult r = run_program("print_demo", dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(" 0\r\n"));
  EXPECT_EQ(r.err, "");
}

TEST(CircleDemo, RingHas5928DotsWithinMinus100To199) {
  std::vector<rl::Dot> dots = rl::ring_dots();
  ASSERT_EQ(dots.size(), 5928u);
  int lo = 1000, hi = -1000;
  bool has_199_50 = false;
  for (const rl::Dot& d : dots) {
    lo = std::min({lo, d.x, d.y});
    hi = std::max({hi, d.x, d.y});
    if (d.x == 199 && d.y == 50) has_199_50 = true;
  }
  EXPECT_EQ(hi, 199);
  EXPECT_EQ(lo, -100);
  EXPECT_TRUE(has_199_50);
  // The first dot is at the start angle, a hair past minus pi: cos a hair above -1,
  // sin a hair below 0, so floor gives -150 and -1.
  EXPECT_EQ(dots.front().x, -100);
  EXPECT_EQ(dots.front().y, 49);
}

TEST(CircleDemo, SavedImageShowsExactlyTheDotsInsideTheSurface) {
  TempDir dir;
  RunResult r = run_program("circle_demo", dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("circle_demo: image saved to "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("circle_demo.png"), std::string::npos);

  const std::string png = read_file(dir / "circle_demo.png");
  EXPECT_LT(png.size(), 20u * 1024u);
  Image img = decode_png(png);
  // The CRC-32 of the image rows that the first encoder (stored deflate blocks) wrote:
  // the compressed image holds the same pixels.
  EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(img.rows.data()), static_cast<uInt>(img.rows.size())),
            0x702edf49u);
  ASSERT_EQ(img.width, 640u);
  ASSERT_EQ(img.height, 480u);
  ASSERT_EQ(img.rgb.size(), 640u * 480u * 3u);

  // Only dots on the surface can show; dots at negative coordinates are dropped, and the set folds
  // repeated dots into one.
  std::set<std::pair<int, int>> expected;
  for (const rl::Dot& d : rl::ring_dots())
    if (d.x >= 0 && d.y >= 0 && d.x < 640 && d.y < 480) expected.insert({d.x, d.y});
  EXPECT_TRUE(expected.count({199, 50}));
  std::set<std::pair<int, int>> white;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Pixel (x, y) starts at byte (y * 640 + x) * 3; every pixel must be pure white or pure
      // black.
      std::string px = img.rgb.substr((y * 640 + x) * 3, 3);
      if (px == std::string("\xff\xff\xff", 3))
        white.insert({x, y});
      else
        ASSERT_EQ(px, std::string(3, '\0')) << x << "," << y;
    }
  EXPECT_EQ(white, expected);
}
