// Reading the rating lines of one raw movie file: the one reading that every program
// of the toolkit applies to them.
//
// A raw file starts with the line "NUMBER:" and then holds one rating per line: raw
// user id, ",", star value, ",", date YYYY-MM-DD, then LF (a CR before the LF is not
// part of the date; the last line may lack its LF). Lines without a comma (the header,
// blank lines) are passed over. Every other line must hold exactly two commas; each
// field is read with its blanks at both ends dropped, the user id and the star value
// through text_to_number and round_to_int, and must give a raw user id in 1..2649429,
// a star value in 1..5 and a calendar date. The first line that does not stops the
// reading and is described in `bad_text`; the ratings before it are kept.
//
// Two routes give the same result: the literal one works on the text as input mode
// delivers it (each CR LF read as LF) and converts every field with text_to_number and
// round_to_int; the fast one scans the raw bytes of files made only of well-formed
// lines and hands everything else to the literal route.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

constexpr int32_t highest_raw_user_id = 2649429;
// Distinct users the packed tables hold.
constexpr int32_t raw_user_capacity = 480189;

struct MovieRatings {
  std::vector<int32_t> user;  // raw user id of each rating, in line order
  std::vector<uint8_t> star;  // 1..5
  std::vector<int16_t> day;   // low 16 bits of the day number (days from 1 October 1998)
  bool bad = false;           // reading stopped at a bad line
  std::string bad_text;       // "FIELD at line L: \"VALUE\" (expected ...)", VALUE escaped
};

// The day number as the tables store it: its low 16 bits.
inline int16_t stored_day(int32_t number) {
  return static_cast<int16_t>(static_cast<uint16_t>(number & 0xffff));
}

// The text that input mode delivers for these file bytes: every CR LF becomes LF.
std::string input_mode_text(std::string_view raw);

// Literal route over an input-mode text. When `lines` is given, it receives the
// 1-based line number of every rating kept.
void parse_ratings_literal(std::string_view text, MovieRatings& out,
                           std::vector<int64_t>* lines = nullptr);

// Fast route over the raw file bytes; returns false (leaving `out` in any state)
// when the file holds a line it does not handle.
bool parse_ratings_fast(std::string_view raw, MovieRatings& out);

// The fast route, and the literal one when the fast one declines. `out` is reset.
void parse_ratings(std::string_view raw, MovieRatings& out);

// The 1-based line of the k-th rating (0-based) kept from these file bytes; 0 when
// fewer are kept. For messages only: it reads the file again.
int64_t rating_line_number(std::string_view raw, std::size_t k);

// The description (as in bad_text) of the rating whose user would be the 480190th
// distinct one, which no table has room for.
std::string too_many_users_text(int64_t line, int32_t user);

}  // namespace rl
