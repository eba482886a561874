// Prints the value of a double that is never assigned.
#include "ratinglab.h"

int main(int argc, char** argv) {
  rl::Usage usage;
  usage.name = usage.synopsis = "print_demo";
  usage.purpose = "Prints the value of a double that is never assigned: a blank, 0, CR, LF.";
  rl::start_program(argc, argv, usage);
  double value = 0;
  rl::double_item(rl::console_slot, value, rl::line_end);
  rl::wait_for_key();
  return 0;
}
