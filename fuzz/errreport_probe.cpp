// errreport_b's checked reading of "probe.dat" and its check of the movie groups.
#include <cstdint>

#include "fuzz_support.h"
#include "load.h"
#include "traits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fz::start_target("fuzz_errreport_probe");
  static fz::InputFile file("probe.dat");
  if (size > 65536) return 0;
  const std::string& path = file.write({reinterpret_cast<const char*>(data), size});
  er::Run run{er::errreport_b_traits, {}, {}, {}};
  fz::accepts([&] {
    er::read_probe_checked(path, run.in.PROBE);
    er::check_probe_groups(run);
  });
  return 0;
}
