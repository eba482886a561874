// "weights.dat" as each reader takes it: whole for given counts, whole with the user
// count its length fits, or NCAT and BINSCORE only (with the bin check). The first
// bytes give the reader, the movie count and the preferred user count.
#include <cstdint>

#include "files/category_models.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fz::start_target("fuzz_weights");
  static fz::InputFile file("weights.dat");
  if (size > 65536) return 0;
  fz::Params params(data, size);
  const uint8_t reader = params.byte() % 3;
  const int32_t movies = 1 + params.byte() % 16;
  const int32_t users = params.byte() % 16;
  const std::string& path = file.write(params.rest);
  rl::WeightsModel m;
  fz::accepts([&] {
    if (reader == 0) {
      rl::read_weights(path, movies, users, m);
    } else if (reader == 1) {
      const int64_t found = rl::read_weights_fitting(path, movies, users, m);
      if (rl::model_bytes(rl::ModelLayout::weights, m.NCAT, movies, found) !=
          static_cast<int64_t>(params.rest.size()))
        fz::fail_target("the user count found does not fit the file's length");
    } else {
      rl::read_weights_binscore(path, movies, m);
      rl::check_binscore(path, m.BINSCORE);
    }
  });
  return 0;
}
