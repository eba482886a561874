// import_ratings: a ratings file of the forms research sets are published in, turned
// into the raw dataset layout that pack_training and prepare_inputs read. The state of
// a run is one Import, passed from stage to stage.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Options {
  std::string ratings_file, raw_dir, movies_file;
  std::string sep;      // "", ",", "\t", ";" or "::" ("" = detect from the first line)
  std::string columns;  // --columns as given, "" = from the header or the usual order
  bool scale_given = false;
  int64_t scale_low = 0, scale_high = 0;  // --scale in millionths
  bool strict = false;
};

// One rating of the input, with its new numbers once they are given.
struct Rating {
  int64_t user = 0;   // as read, then the raw user id of the output
  int64_t movie = 0;  // as read, then the movie number 1..M
  int64_t time = 0;   // as read: seconds, milliseconds or a day number; orders the split
  uint32_t line = 0;  // line of the input file
  int32_t day = 0;    // day number of the rating's date
  uint8_t star = 0;   // whole star 1..5
  uint8_t part = 0;   // part_training, part_probe or part_qualifying
};

enum { part_training = 0, part_probe = 1, part_qualifying = 2 };

// The column names a message uses: the header's own, or the usual ones.
struct ColumnNames {
  std::string user = "userId", item = "movieId", rating = "rating", time = "timestamp";
};

struct Import {
  std::vector<Rating> ratings;
  ColumnNames names;
  std::vector<int64_t> movie_ids;  // original id of movie 1..M (entry 0 unused)
  std::vector<std::string> title;  // [1..M]
  std::vector<std::string> year;   // [1..M], "NULL" when unknown
};

Options parse_options(int argc, char** argv);

void read_ratings(const Options& o, Import& im);
void select_and_number(const Options& o, Import& im);  // movies and users beyond the tables
void split_ratings(const Options& o, Import& im);
void placeholder_titles(Import& im);
void read_movie_titles(const std::string& file, Import& im);
void write_raw(const std::string& dir, Import& im);
