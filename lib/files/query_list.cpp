/*
 * Reads and writes the predictor's query list and the qualifying text, each through file slot 1.
 * The list has no header, so read_query_list first checks that the file's length matches what M
 * and Q imply. It then sizes the three tables and reads them in the fixed order QEND, QMOVIE,
 * QUSER, which write_query_list also uses. The qualifying text is read and written whole, as raw
 * bytes.
 */
#include "query_list.h"

#include "record_file.h"

namespace rl {

int64_t query_list_bytes(int64_t movies, int64_t queries) {
  return layout_bytes(8, {{movies, 8}, {queries, 4}});
}

void size_query_list(int32_t movies, int32_t queries, QueryList& q) {
  q.QEND.dim(0, movies);
  // Widened to 64 bits before adding 1, so that M + 1 cannot overflow int32.
  q.QMOVIE.dim(1, static_cast<int64_t>(movies) + 1);
  q.QUSER.dim(1, queries);
}

void read_query_list(const std::string& path, int32_t movies, int32_t queries, QueryList& q) {
  check_input({path, files::predictdata.writer, Need::used});
  const std::string mapped = map_path(path);
  require_length(mapped,
                 "M " + std::to_string(movies) + " movies, Q " + std::to_string(queries) +
                     " queries",
                 query_list_bytes(movies, queries), length_of(mapped));
  size_query_list(movies, queries, q);
  open_file(path, binary_mode, 1);
  get_array(1, 0, q.QEND);
  get_array(1, 0, q.QMOVIE);
  get_array(1, 0, q.QUSER);
  close_file(1);
}

void write_query_list(const std::string& path, const QueryList& q) {
  open_file(path, output_mode, 1);
  put_array(1, 0, q.QEND);
  put_array(1, 0, q.QMOVIE);
  put_array(1, 0, q.QUSER);
  close_file(1);
}

std::string read_qualifying_text(const std::string& path, Need need) {
  if (!check_input({path, files::qualifying.writer, need})) return std::string();
  open_file(path, binary_mode, 1);
  std::string text = read_whole_text(1);
  close_file(1);
  return text;
}

void write_qualifying_text(const std::string& path, const std::string& text) {
  open_file(path, output_mode, 1);
  put_bytes(1, 0, text.data(), text.size());
  close_file(1);
}

}  // namespace rl
