// The qualifying queries: "qualifying.txt" (text, a "MOVIE:" line per movie and then
// one "USER,DATE" line per query, CR LF) in the dataset folder, and the query list
// "predictdata.dat" in the working folder that the predictor reads:
//   QEND int32 [0..M]    QEND[k] = the last query of movie k
//   QMOVIE int32 [1..M+1] the movie of each group; entry M+1 is read and not used
//   QUSER int32 [1..Q]   the raw user id of each query
// No header: the reader knows M and Q; 4 x (2 M + 2 + Q) bytes.
#pragma once

#include <cstdint>
#include <string>

#include "array.h"
#include "file_spec.h"
#include "paths.h"

namespace rl {

namespace files {
inline const FileSpec qualifying{"qualifying.txt", dataset_folder, "prepare_inputs"};
inline const FileSpec predictdata{"predictdata.dat", "",
                                  "prepare_inputs or predict_qualifying_prepare"};
}  // namespace files

struct QueryList {
  Array<int32_t> QEND;    // [0..M]
  Array<int32_t> QMOVIE;  // [1..M+1]
  Array<int32_t> QUSER;   // [1..Q]
};

int64_t query_list_bytes(int64_t movies, int64_t queries);

// Sizes the three tables for M movies and Q queries.
void size_query_list(int32_t movies, int32_t queries, QueryList& q);

// Reads a list of M movies and Q queries: the file must have exactly that length.
void read_query_list(const std::string& path, int32_t movies, int32_t queries, QueryList& q);
void write_query_list(const std::string& path, const QueryList& q);

// The whole qualifying text as it is on disk ("" when a loaded-only one is missing).
std::string read_qualifying_text(const std::string& path, Need need);

// Every line of the qualifying text ends in CR LF: the predictor's parser looks for the CR.
inline constexpr const char* qualifying_line_end = "\r\n";
// Writes the text (lines already ended with qualifying_line_end) as it stands.
void write_qualifying_text(const std::string& path, const std::string& text);

}  // namespace rl
