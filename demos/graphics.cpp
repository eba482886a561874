/*
 * Keeps one off-screen 640 x 480 surface of palette indices. graphics_open sizes the pixel array
 * and fills the 256-colour palette, and graphics_plot stores one index per call. graphics_save
 * turns the surface into PNG bytes through graphics_png, writes them through record-file slot 1
 * and reports where they went. The palette is read only when the image is encoded, so a palette
 * change after plotting still recolours the saved image.
 */
#include "graphics.h"

#include <filesystem>

#include "fail.h"
#include "paths.h"
#include "record_file.h"

namespace rl {

namespace {

// The classic 16 text-mode colours; 15 is white.
const uint8_t text_colours[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

// Indices 0..15 copy the text colours, 16..231 walk the colour cube with blue changing fastest,
// and 232..255 form the grey ramp.
void default_palette(uint8_t (&palette)[256][3]) {
  for (int c = 0; c < 16; ++c)
    for (int k = 0; k < 3; ++k) palette[c][k] = text_colours[c][k];
  // 16..231: a 6 x 6 x 6 colour cube; 232..255: a grey ramp.
  const uint8_t level[6] = {0, 95, 135, 175, 215, 255};
  for (int c = 16; c < 232; ++c) {
    int n = c - 16;
    // For c = 100, n = 84 gives red level[2] = 135, green level[14 % 6 = 2] = 135 and blue
    // level[0] = 0.
    palette[c][0] = level[n / 36];
    palette[c][1] = level[(n / 6) % 6];
    palette[c][2] = level[n % 6];
  }
  // The grey ramp runs from 8 at index 232 to 238 at index 255, so it never reaches white.
  for (int c = 232; c < 256; ++c)
    palette[c][0] = palette[c][1] = palette[c][2] = static_cast<uint8_t>(8 + 10 * (c - 232));
}

}  // namespace

void graphics_open(Surface& s, int width, int height, int depth) {
  if (width != graphics_width || height != graphics_height || depth != 8)
    fail_input("only a 640 x 480 surface with 8 bits per pixel is available");
  // Rows come first, so a pixel is addressed as (y, x).
  s.pixels.dim(0, graphics_height - 1, 0, graphics_width - 1);
  default_palette(s.palette);
}

void graphics_plot(Surface& s, int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= graphics_width || y >= graphics_height) return;
  // The cast keeps only the low 8 bits, so colour 256 is stored as index 0.
  s.pixels(y, x) = static_cast<uint8_t>(colour);
}

void graphics_save(const Surface& s, const std::string& path) {
  std::string png = graphics_png(s);
  open_file(path, output_mode, 1);
  put_bytes(1, 1, png.data(), png.size());
  close_file(1);
  std::error_code ec;
  // If the absolute path cannot be formed, the message falls back to the path as given.
  std::filesystem::path where = std::filesystem::absolute(map_path(path), ec);
  warn("image saved to " + (ec ? path : where.string()));
}

}  // namespace rl
