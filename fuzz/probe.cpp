// "probe.dat": the two counts size the tables only once the file's length is exactly
// the layout's; then the invariant checks against a small user map. The first byte
// gives the user count.
#include <cstdint>

#include "dataset.h"
#include "files/prepared_inputs.h"
#include "fuzz_support.h"

namespace {

// Raw ids 1..64 map to short indices 0..7 (0: no such user).
const rl::Array<int32_t>& user_map() {
  static rl::Array<int32_t> SHORTID = [] {
    rl::Array<int32_t> a;
    a.dim(1, rl::max_raw_user);
    for (int32_t raw = 1; raw <= 64; ++raw) a(raw) = raw % 8;
    return a;
  }();
  return SHORTID;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fz::start_target("fuzz_probe");
  static fz::InputFile file("probe.dat");
  if (size > 65536) return 0;
  fz::Params params(data, size);
  const int32_t users = params.byte() & 15;
  const std::string& path = file.write(params.rest);
  rl::ProbeList p;
  fz::accepts([&] {
    rl::read_probe(path, p);
    rl::check_probe(path, p, user_map(), users);
  });
  return 0;
}
