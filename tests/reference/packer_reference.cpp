/*
 * Counts the days between a calendar date and a fixed base through std::chrono sys_days, so dates
 * before the base give negative counts.
 */
#include "packer_reference.h"

#include <chrono>

namespace reference {

int32_t day_count(int y, int m, int d) {
  using namespace std::chrono;
  sys_days date = year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)};
  sys_days base = year{1998} / October / 1;
  return static_cast<int32_t>((date - base).count());
}

}  // namespace reference
