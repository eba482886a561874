// The predictor's two passes over the qualifying text: counting its lines, then
// filling the query list sized for those counts (or for smaller counts, as a build
// with fixed counts meets a longer text, which must stop cleanly).
#include <cstdint>
#include <string>

#include "files/query_list.h"
#include "fuzz_support.h"
#include "query_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fz::start_target("fuzz_query_text");
  if (size > 65536) return 0;
  fz::Params params(data, size);
  const uint8_t fewer = params.byte();
  const std::string text(params.rest);
  int32_t movies = 0, queries = 0;
  predict::count_query_lines(text, movies, queries);
  // Bit 7 set: counts below the text's by the low bits.
  const int32_t m = fewer & 128 ? std::max(0, movies - (fewer & 3)) : movies;
  const int32_t q = fewer & 128 ? std::max(0, queries - ((fewer >> 2) & 3)) : queries;
  rl::QueryList list;
  rl::size_query_list(m, q, list);
  int32_t found = -1;
  const bool accepted = fz::accepts([&] {
    found = predict::parse_query_lines(text, "qualifying.txt", list.QEND, list.QMOVIE, list.QUSER);
  });
  if (m == movies && q == queries && (!accepted || found != movies))
    fz::fail_target("the parsing pass disagrees with the counting pass");
  return 0;
}
