// The importer's reading of a ratings file (separator, header, columns, values,
// dates), then its choice of movies and users and its split. The first byte picks the
// options: the separator given or detected, --strict, and a --scale.
#include <cstdint>

#include "fuzz_support.h"
#include "import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fz::start_target("fuzz_import_ratings");
  static fz::InputFile file("ratings.csv");
  if (size > 65536) return 0;
  fz::Params params(data, size);
  const uint8_t pick = params.byte();
  static const char* const separators[] = {"", ",", "\t", ";", "::", "", "", ""};
  Options o;
  o.ratings_file = file.write(params.rest);
  o.sep = separators[pick & 7];
  o.strict = (pick & 8) != 0;
  if (pick & 16) {  // a scale of 1..10 or of 0..100 (in millionths)
    o.scale_given = true;
    o.scale_low = pick & 32 ? 0 : 1000000;
    o.scale_high = pick & 32 ? 100000000 : 10000000;
  }
  Import im;
  fz::accepts([&] {
    read_ratings(o, im);
    select_and_number(o, im);
    split_ratings(o, im);
    placeholder_titles(im);
  });
  return 0;
}
