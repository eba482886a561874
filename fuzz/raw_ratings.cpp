// The rating lines of a raw movie file: the fast route must give exactly the literal
// route's result whenever it accepts, and the line numbers of kept ratings must agree.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "raw_ratings.h"

namespace {

bool same(const rl::MovieRatings& a, const rl::MovieRatings& b) {
  return a.user == b.user && a.star == b.star && a.day == b.day && a.bad == b.bad &&
         a.bad_text == b.bad_text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fz::start_target("fuzz_raw_ratings");
  if (size > 65536) return 0;
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  rl::MovieRatings literal, fast, chosen;
  std::vector<int64_t> lines;
  rl::parse_ratings_literal(rl::input_mode_text(raw), literal, &lines);
  if (lines.size() != literal.user.size()) fz::fail_target("one line number per rating kept");
  if (rl::parse_ratings_fast(raw, fast) && !same(fast, literal))
    fz::fail_target("the fast route accepted and differs from the literal route");
  rl::parse_ratings(raw, chosen);
  if (!same(chosen, literal)) fz::fail_target("parse_ratings differs from the literal route");
  if (!lines.empty()) {
    const std::size_t last = lines.size() - 1;
    if (rl::rating_line_number(raw, 0) != lines[0] ||
        rl::rating_line_number(raw, last) != lines[last])
      fz::fail_target("rating_line_number differs from the literal route's lines");
  }
  if (rl::rating_line_number(raw, lines.size()) != 0)
    fz::fail_target("rating_line_number past the ratings kept is not 0");
  return 0;
}
