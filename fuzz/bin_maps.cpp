// "swapn2.dat": the user count from the length for a category count (the first byte,
// signed), then the three tables sized from it and read whole.
#include <cstdint>

#include "files/bin_maps.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fz::start_target("fuzz_bin_maps");
  static fz::InputFile file("swapn2.dat");
  if (size > 65536) return 0;
  fz::Params params(data, size);
  const int32_t ncat = static_cast<int8_t>(params.byte());
  const int32_t preferred = params.byte();
  const std::string& path = file.write(params.rest);
  rl::Array<uint16_t> BINRATING, BINERROR;
  rl::Array<uint32_t> CATERROR;
  fz::accepts([&] {
    const int32_t users = rl::bin_maps_users(path, ncat, preferred);
    rl::read_bin_maps(path, users, ncat, BINRATING, BINERROR, CATERROR);
    if (ncat > 0 && static_cast<std::size_t>(rl::bin_maps_bytes(users, ncat)) != params.rest.size())
      fz::fail_target("the user count found does not fit the file's length");
  });
  return 0;
}
