/*
 * Shared helpers for the prepare_inputs tests. write_raw lays a raw set out on disk, run_prepare
 * starts the program in the Tree's working folder with RATINGLAB_DRIVE_C set, and prepared_files
 * reads the outputs back for byte comparisons. parse_queries_literally rebuilds predictdata.dat
 * from the written qualifying text by a two-pass scan over 1-based positions.
 */
#include "prepare_support.h"

#include <cstdio>
#include <filesystem>

#include "convert.h"

namespace prep {

using ratinglab::read_file;

// The outputs kept in the dataset folder; prepared_files adds probe.dat and predictdata.dat from
// the working folder.
const std::vector<std::string> dataset_file_names = {
    "userdata1.dat", "shortuserids2.dat", "statistics.dat", "movieend.dat",
    "movienames.dat", "scores.dat", "userids2.dat", "qualifying.txt"};

// Pads to seven digits: 2 gives "training_set/mv_0000002.txt".
std::string movie_file_name(int m) {
  char name[40];
  std::snprintf(name, sizeof name, "training_set/mv_%07d.txt", m);
  return name;
}

void write_raw(const std::string& dir, const RawSet& raw) {
  // training_set is made first because movie files are written under it by their relative names.
  ratinglab::make_dirs(dir + "/training_set");
  for (const auto& [name, bytes] : raw) ratinglab::write_file(dir + "/" + name, bytes);
}

Tree::Tree() {
  ratinglab::make_dirs(work());
  ratinglab::make_dirs(drive_c());
}

ratinglab::RunResult run_prepare(const Tree& t) { return run_prepare(t, {}); }

ratinglab::RunResult run_prepare(const Tree& t,
                                 const std::vector<std::pair<std::string, std::string>>& env) {
  // RATINGLAB_DRIVE_C comes first and the caller's pairs follow it; the raw folder is the only
  // argument.
  std::vector<std::pair<std::string, std::string>> all = {{"RATINGLAB_DRIVE_C", t.drive_c()}};
  all.insert(all.end(), env.begin(), env.end());
  return ratinglab::run_program("prepare_inputs", t.work(), {t.raw()}, all);
}

std::map<std::string, std::string> prepared_files(const Tree& t) {
  std::map<std::string, std::string> f;
  for (const auto& n : dataset_file_names) f[n] = read_file(t.dataset(n));
  f["probe.dat"] = read_file(t.work() + "/probe.dat");
  f["predictdata.dat"] = read_file(t.work() + "/predictdata.dat");
  return f;
}

namespace {

// 1-based position of the first c at or after pos; 0 when there is none.
int64_t find_at(const std::string& text, char c, int64_t pos) {
  // pos - 1 turns the 1-based position into the 0-based offset that std::string::find takes.
  auto p = text.find(c, static_cast<std::size_t>(pos - 1));
  return p == std::string::npos ? 0 : static_cast<int64_t>(p) + 1;
}

int32_t number_at(const std::string& text, int64_t start, int64_t length) {
  return rl::round_to_int(rl::text_to_number(text.substr(static_cast<std::size_t>(start - 1),
                                                         static_cast<std::size_t>(length))));
}

}  // namespace

// Counts colons as movie lines and carriage returns as query lines, then sizes the arrays and
// parses again. "5:\r\n123,x\r\n17:\r\n42,y\r\n" gives 2 movies and 2 queries, QEND 0 1 2 and
// QMOVIE 5 17 0. Empty text gives QEND 0 and QMOVIE 0.
std::string parse_queries_literally(const std::string& text) {
  // Counting pass.
  int64_t movies = 0, queries = 0, pos = 1;
  for (int guard = 0; guard < 10000000; ++guard) {
    int64_t colon_pos = find_at(text, ':', pos), cr_pos = find_at(text, '\r', pos);
    if (colon_pos == 0 && cr_pos == 0) break;
    if (colon_pos != 0 && colon_pos < cr_pos) {
      ++movies;
      // A movie line is "digits:" then CR LF, so colon + 2 lands on the LF, past this line's CR.
      pos = colon_pos + 2;
    } else {
      ++queries;
      pos = cr_pos + 1;
    }
  }
  // Parsing pass into QEND [0..M], QMOVIE [1..M+1], QUSER [1..Q].
  std::vector<int32_t> QEND(movies + 1), QMOVIE(movies + 2), QUSER(queries + 1);
  int64_t k = 0, n = 0, start = 1;
  pos = 1;
  for (int guard = 0; guard < 10000000; ++guard) {
    int64_t colon_pos = find_at(text, ':', pos), cr_pos = find_at(text, '\r', pos);
    if (colon_pos == 0 && cr_pos == 0) break;
    if (colon_pos != 0 && colon_pos < cr_pos) {
      // Before the next movie starts, QEND of the previous one takes the query count so far; at
      // the first movie this writes QEND[0] = 0.
      QEND[k] = static_cast<int32_t>(n);
      k = k + 1;
      QMOVIE[k] = number_at(text, start, colon_pos - start);
      pos = colon_pos + 2;
      // colon + 3 and cr + 2 both point at the first character after the CR LF.
      start = colon_pos + 3;
    } else {
      n = n + 1;
      QUSER[n] = number_at(text, start, cr_pos - start);
      pos = cr_pos + 1;
      start = cr_pos + 2;
    }
  }
  // Closes the last group: QEND[M] is the total query count.
  QEND[k] = static_cast<int32_t>(n);
  std::string out = ratinglab::le_bytes(QEND);
  // Index 0 of QMOVIE and QUSER is dropped; QMOVIE keeps entry M+1, never written and so 0.
  out += ratinglab::le_bytes(std::vector<int32_t>(QMOVIE.begin() + 1, QMOVIE.end()));
  out += ratinglab::le_bytes(std::vector<int32_t>(QUSER.begin() + 1, QUSER.end()));
  return out;
}

std::map<std::string, std::string> folder_files(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file())
      files[std::filesystem::relative(e.path(), dir).string()] = read_file(e.path().string());
  return files;
}

int count_lines(const std::string& s) {
  int n = 0;
  // Counts newline characters, so a last line without one is not counted.
  for (char c : s) n += c == '\n';
  return n;
}

}  // namespace prep
