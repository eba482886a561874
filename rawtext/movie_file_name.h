// The names of the raw movie files: "mv_" + the movie number left-padded with zeros to
// 7 digits + ".txt" (movie 1 is mv_0000001.txt).
#pragma once

#include <string>
#include <string_view>

namespace rl {

// The folder (given with its trailing separator, or empty) followed by the file name.
std::string raw_file_name(std::string_view folder, int movie_number);

// The movie number that a file name written as above stands for; 0 for any other name
// (other padding, another suffix, a number outside 1..9999999).
int movie_of_file_name(std::string_view name);

}  // namespace rl
