// errreport_b's checked reading of a "weightsb.dat" model (full movie count): NCAT,
// the user count from the length, then every table with every read checked.
#include <cstdint>

#include "fuzz_support.h"
#include "load.h"
#include "traits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fz::start_target("fuzz_weightsb");
  static fz::InputFile file("weightsb.dat");
  // Two categories with a few users: 4 + 2 x 71080 + 12 x users bytes.
  if (size > 160000) return 0;
  const std::string& path = file.write({reinterpret_cast<const char*>(data), size});
  er::Run run{er::errreport_b_traits, {}, {}, {}};
  fz::accepts([&] { er::load_model(run, path); });
  return 0;
}
