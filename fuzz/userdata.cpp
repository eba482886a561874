// "userdata1.dat": the header sizes the tables only once the file's length is exactly
// the layout's; then the invariant checks. The first byte gives the highest movie.
#include <cstdint>

#include "files/prepared_inputs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fz::start_target("fuzz_userdata");
  static fz::InputFile file("userdata1.dat");
  if (size > 65536) return 0;
  fz::Params params(data, size);
  const int32_t max_movie = params.byte();
  const std::string& path = file.write(params.rest);
  rl::UserData d;
  fz::accepts([&] {
    rl::read_userdata(path, d);
    rl::check_userdata(path, d, max_movie);
  });
  return 0;
}
