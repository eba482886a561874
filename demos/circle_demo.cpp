// Draws a ring of white dots around pixel (50, 50) and keeps the picture as
// "circle_demo.png" in the working folder.
#include "graphics.h"
#include "ratinglab.h"
#include "ring.h"

int main(int argc, char** argv) {
  rl::Usage usage;
  usage.name = usage.synopsis = "circle_demo";
  usage.purpose = "Draws a ring of white dots around pixel (50, 50) of a 640 x 480 picture.";
  usage.outputs = {"circle_demo.png"};
  rl::start_program(argc, argv, usage);
  rl::Surface screen;
  rl::graphics_open(screen, 640, 480, 8);
  for (const rl::Dot& d : rl::ring_dots()) rl::graphics_plot(screen, d.x, d.y, 15);
  rl::graphics_save(screen, "circle_demo.png");
  rl::commit_outputs();
  rl::wait_for_key();
  return 0;
}
