// A member file ("catbinweights1.dat", "catbinweights2.dat"): no header; the caller
// sizes the table (first two bytes: categories, slots), the reader warns on another
// length and checks every entry against the user count (third byte).
#include <cstdint>

#include "files/category_models.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fz::start_target("fuzz_member_file");
  static fz::InputFile file("catbinweights1.dat");
  if (size > 65536) return 0;
  fz::Params params(data, size);
  const int32_t ncat = params.byte() % 8;
  const int32_t slots = params.byte() % 32;
  const int32_t users = params.byte();
  const std::string& path = file.write(params.rest);
  rl::Array<int32_t> MEMBERS;
  MEMBERS.dim(1, ncat, 1, slots);
  fz::accepts([&] { rl::read_member_file(path, "catbuild_6", users, MEMBERS); });
  return 0;
}
