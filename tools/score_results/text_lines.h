// Reading the experiment's text files: whole files, line by line (CR LF or LF), and
// the few fields their lines hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace score {

std::string read_text_file(const std::string& path);

// Walks a text line by line; CR LF and LF both end a line, a last line may lack one.
struct Lines {
  explicit Lines(std::string_view t) : text(t) {}
  bool next(std::string_view& line);
  // The next line that is not empty.
  bool next_filled(std::string_view& line);
  std::string_view text;
  std::size_t pos = 0;
  int64_t number = 0;
};

// Up to 18 decimal digits and nothing else.
bool whole_number(std::string_view s, int64_t& v);

// "N:" gives N; anything else gives -1.
int64_t movie_header(std::string_view line);

// "FILE: line N: TEXT: why", exit status 2.
[[noreturn]] void bad_line(const std::string& file, int64_t line, std::string_view text,
                           const std::string& why);

// A figure with four decimals, as the summary prints them.
std::string fixed4(long double v);

}  // namespace score
