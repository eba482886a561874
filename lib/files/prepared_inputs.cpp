/*
 * Reads and writes the prepared record files through slot 1, and checks their contents. For
 * userdata1 and probe, whose header counts size the tables, the counts are read and range-checked
 * and the file length is compared with the size they give before any table is sized. The
 * fixed-size tables are sized first and then filled from whatever the file holds, so a skipped
 * loaded-only file leaves them zero. Each writer puts values in the order its reader takes them,
 * and the check functions walk loaded tables for order and range.
 */
#include "prepared_inputs.h"

#include <algorithm>

#include "fail.h"
#include "record_file.h"

namespace rl {

namespace {

// Pairs the path with the spec's writer as a used input, the kind whose absence stops the program.
InputFile used(const std::string& path, const FileSpec& spec) {
  return {path, spec.writer, Need::used};
}

// Opens a header-sized file and reads its header; the caller checks the length.
int64_t open_counted(const std::string& path, const FileSpec& spec) {
  // The header is left unread: the caller takes the counts from slot 1 next, then compares them
  // with this length.
  check_input(used(path, spec));
  open_file(path, binary_mode, 1);
  return file_length(1);
}

template <class T>
void write_table(const std::string& path, const Array<T>& table) {
  open_file(path, output_mode, 1);
  put_array(1, 0, table);
  close_file(1);
}

// A loaded-only table read at position 1 right after it was sized (all zero): only
// the bytes the file holds are moved, so the pages past a short file stay untouched.
template <class T>
void read_fresh_table(const std::string& path, const FileSpec& spec, Array<T>& table) {
  // A skipped loaded-only file returns with the table still all zero.
  if (!check_input({path, spec.writer, Need::loaded_only})) return;
  open_file(path, binary_mode, 1);
  int64_t have = file_length(1);
  std::size_t n = table.bytes();
  // Example: a 6-byte file for a 10-byte table moves 6 bytes and leaves the last 4 untouched.
  if (have < static_cast<int64_t>(n)) n = static_cast<std::size_t>(have);
  get_bytes(1, 1, table.data(), n);
  close_file(1);
}

}  // namespace

int64_t userdata_bytes(int64_t users, int64_t ratings) {
  // The 16 fixed bytes are the three int32 counts and UEND[0]. Each further user adds 4, and each
  // rating adds 2 + 1. Example: 2 users and 5 ratings give 16 + 8 + 15 = 39.
  return layout_bytes(16, {{users, 4}, {ratings, 3}});
}

std::vector<TableShape> probe_tables(int64_t movies, int64_t count) {
  // PEND (0..A) and PMOVIE (1..A+1) each hold A + 1 elements, so with the 8 bytes of the two
  // counts the total is 16 + 8 A + 5 B.
  return {{"PEND", 1, 0, movies, 1, 1, 4},
          {"PMOVIE", 1, 1, movies + 1, 1, 1, 4},
          {"PUSER", 1, 1, count, 1, 1, 4},
          {"PSTARS", 1, 1, count, 1, 1, 1}};
}

std::vector<TableShape> statistics_tables(int64_t users, int64_t movies) {
  return {{"USIZE", 1, 0, users, 1, 1, 4},
          {"USTAT", 1, 1, users, 1, 1, 4},
          {"MSTAT", 1, 1, movies, 1, 1, 4}};
}

int64_t probe_bytes(int64_t movies, int64_t count) {
  // Needed because A = -1 would give PEND a count of 0 rather than a negative one. Example: A = 2,
  // B = 3 give 8 + 12 + 12 + 12 + 3 = 47.
  if (movies < 0 || count < 0) return INT64_MAX;
  return tables_bytes(8, probe_tables(movies, count));
}

void read_userdata(const std::string& path, UserData& d) {
  const std::string mapped = map_path(path);
  const int64_t length = open_counted(path, files::userdata1);
  get_value(1, 0, d.NMOVIES);
  get_value(1, 0, d.NRATINGS);
  get_value(1, 0, d.NUSERS);
  // Movie loops run on a 16-bit counter; positions are compared as unsigned values.
  check_count(mapped, "NMOVIES", d.NMOVIES, 0, 65534);
  check_count(mapped, "NRATINGS", d.NRATINGS, 0, 2147483646);
  check_count(mapped, "NUSERS", d.NUSERS, 0, 2147483646);
  // Checked after the counts and before any dim_named, so a damaged header stops here instead of
  // sizing tables.
  require_length(mapped, field_text("NUSERS", d.NUSERS) + ", " + field_text("NRATINGS", d.NRATINGS),
                 userdata_bytes(d.NUSERS, d.NRATINGS), length);
  dim_named(d.UEND, "UEND", mapped, 0, d.NUSERS);
  dim_named(d.UMOVIE, "UMOVIE", mapped, 1, d.NRATINGS);
  dim_named(d.USTARS, "USTARS", mapped, 1, d.NRATINGS);
  get_array(1, 0, d.UEND);
  get_array(1, 0, d.UMOVIE);
  get_array(1, 0, d.USTARS);
  close_file(1);
}

void read_shortids(const std::string& path, Array<int32_t>& SHORTID, Need need) {
  // Sized before check_input, so a skipped loaded-only file still leaves a full zero table. There
  // is no length check: a short file leaves the rest zero.
  SHORTID.dim(1, max_raw_user);
  if (!check_input({path, files::shortuserids2.writer, need})) return;
  open_file(path, binary_mode, 1);
  get_array(1, 0, SHORTID);
  close_file(1);
}

void read_statistics(const std::string& path, int32_t users, int32_t movies, Statistics& s,
                     Need need) {
  s.USIZE.dim(0, users);
  s.USTAT.dim(1, users);
  s.MSTAT.dim(1, movies);
  if (!check_input({path, files::statistics.writer, need})) return;
  open_file(path, binary_mode, 1);
  get_array(1, 0, s.USIZE);
  get_array(1, 0, s.USTAT);
  get_array(1, 0, s.MSTAT);
  close_file(1);
}

void read_movieend(const std::string& path, Array<int32_t>& MEND) {
  MEND.dim(0, full_movies);
  if (!check_input({path, files::movieend.writer, Need::loaded_only})) return;
  open_file(path, binary_mode, 1);
  get_array(1, 1, MEND);
  close_file(0);
}

void read_probe(const std::string& path, ProbeList& p) {
  const std::string mapped = map_path(path);
  const int64_t length = open_counted(path, files::probe);
  get_value(1, 0, p.PROBE_MOVIES);
  get_value(1, 0, p.PROBE_COUNT);
  check_count(mapped, "PROBE_MOVIES", p.PROBE_MOVIES, 0, 2147483646);
  check_count(mapped, "PROBE_COUNT", p.PROBE_COUNT, 0, 2147483646);
  require_length(mapped,
                 field_text("PROBE_MOVIES", p.PROBE_MOVIES) + ", " +
                     field_text("PROBE_COUNT", p.PROBE_COUNT),
                 probe_bytes(p.PROBE_MOVIES, p.PROBE_COUNT), length);
  dim_named(p.PEND, "PEND", mapped, 0, p.PROBE_MOVIES);
  // Taken in int64 so that A + 1 cannot overflow the int32 count.
  dim_named(p.PMOVIE, "PMOVIE", mapped, 1, static_cast<int64_t>(p.PROBE_MOVIES) + 1);
  dim_named(p.PUSER, "PUSER", mapped, 1, p.PROBE_COUNT);
  dim_named(p.PSTARS, "PSTARS", mapped, 1, p.PROBE_COUNT);
  get_array(1, 0, p.PEND);
  get_array(1, 0, p.PMOVIE);
  get_array(1, 0, p.PUSER);
  get_array(1, 0, p.PSTARS);
  close_file(1);
}

void read_movie_names(const std::string& path, int32_t movies, MovieNames& n) {
  n.MNAME.assign(static_cast<std::size_t>(movies) + 1, std::string());
  n.MWORD.dim(1, movies);
  if (!check_input({path, files::movienames.writer, Need::loaded_only})) return;
  open_file(path, binary_mode, 1);
  const int64_t length = file_length(1);
  int64_t at = 0;  // byte offset of the next entry
  for (int32_t m = 1; m <= movies; ++m) {
    uint16_t len = 0;
    // Positions are one-based, so the entry at byte offset at is read at at + 1.
    get_value(1, at + 1, len);
    at += 2;
    // A name read past the end of the file reads as zeros: only the bytes that are
    // there are kept, so a damaged length never takes more memory than the file.
    const int64_t have = at < length ? std::min<int64_t>(len, length - at) : 0;
    std::string& name = n.MNAME[static_cast<std::size_t>(m)];
    name.assign(static_cast<std::size_t>(have), ' ');
    get_bytes(1, at + 1, name.data(), name.size());
    // The offset moves by the stored length even when fewer bytes were there, so every later name
    // starts past the end and comes back empty. Example: a 10-byte file with at = 6 and len 9
    // keeps 4 bytes and moves at to 15.
    at += len;
  }
  // MWORD starts right after the last name; where that lies past the end, it reads as zeros.
  get_bytes(1, at + 1, n.MWORD.data(), n.MWORD.bytes());
  close_file(1);
}

void read_scores(const std::string& path, Array<uint8_t>& SCORES) {
  SCORES.dim(1, full_ratings);
  read_fresh_table(path, files::scores, SCORES);
}

void read_userids2(const std::string& path, Array<int32_t>& USERIDS) {
  USERIDS.dim(1, full_ratings);
  read_fresh_table(path, files::userids2, USERIDS);
}

void write_userdata(const std::string& path, const UserData& d) {
  open_file(path, output_mode, 1);
  // The header goes out in the order read_userdata takes it: NMOVIES, NRATINGS, NUSERS.
  put_value(1, 0, d.NMOVIES);
  put_value(1, 0, d.NRATINGS);
  put_value(1, 0, d.NUSERS);
  put_array(1, 0, d.UEND);
  put_array(1, 0, d.UMOVIE);
  put_array(1, 0, d.USTARS);
  close_file(1);
}

void write_shortids(const std::string& path, const Array<int32_t>& SHORTID) {
  write_table(path, SHORTID);
}

void write_statistics(const std::string& path, const Statistics& s) {
  open_file(path, output_mode, 1);
  put_array(1, 0, s.USIZE);
  put_array(1, 0, s.USTAT);
  put_array(1, 0, s.MSTAT);
  close_file(1);
}

void write_movieend(const std::string& path, const Array<int32_t>& MEND) {
  write_table(path, MEND);
}

void write_probe(const std::string& path, const ProbeList& p) {
  open_file(path, output_mode, 1);
  put_value(1, 0, p.PROBE_MOVIES);
  put_value(1, 0, p.PROBE_COUNT);
  put_array(1, 0, p.PEND);
  put_array(1, 0, p.PMOVIE);
  put_array(1, 0, p.PUSER);
  put_array(1, 0, p.PSTARS);
  close_file(1);
}

void write_movie_names(const std::string& path, const MovieNames& n) {
  open_file(path, output_mode, 1);
  for (std::size_t m = 1; m < n.MNAME.size(); ++m) {
    // Each entry is the uint16 length followed by that many bytes, the layout read_movie_names
    // walks.
    uint16_t len = static_cast<uint16_t>(n.MNAME[m].size());
    put_value(1, 0, len);
    put_bytes(1, 0, n.MNAME[m].data(), len);
  }
  put_array(1, 0, n.MWORD);
  close_file(1);
}

void write_scores(const std::string& path, const Array<uint8_t>& SCORES) {
  write_table(path, SCORES);
}

void write_userids2(const std::string& path, const Array<int32_t>& USERIDS) {
  write_table(path, USERIDS);
}

void check_userdata(const std::string& file, const UserData& d, int32_t max_movie) {
  if (d.UEND(0) != 0) fail_value(file, "UEND", 0, d.UEND(0), "0");
  for (int64_t u = 1; u <= d.NUSERS; ++u) {
    int32_t b = d.UEND(u - 1), e = d.UEND(u);
    if (e < b || e > d.NRATINGS)
      fail_value(file, "UEND", u, e, std::to_string(b) + ".." + std::to_string(d.NRATINGS));
    // prev restarts at 0 for every user, so ascending order is required only within a user.
    int32_t prev = 0;
    // User u's entries are UMOVIE[UEND(u-1)+1..UEND(u)] because the entry tables start at 1. With
    // UEND {0, 2, 5}, user 1 has entries 1..2 and user 2 has 3..5.
    for (int64_t j = static_cast<int64_t>(b) + 1; j <= e; ++j) {
      int32_t m = d.UMOVIE(j);
      if (m < 1 || m > max_movie)
        fail_value(file, "UMOVIE", j, m, "1.." + std::to_string(max_movie));
      if (m <= prev)
        fail_value(file, "UMOVIE", j, m,
                   "a movie above " + std::to_string(prev) + " (ascending per user)");
      prev = m;
      if (d.USTARS(j) < 1 || d.USTARS(j) > 5) fail_value(file, "USTARS", j, d.USTARS(j), "1..5");
    }
  }
  // The last end must equal NRATINGS so that no rating lies outside every user's range.
  if (d.UEND(d.NUSERS) != d.NRATINGS)
    fail_value(file, "UEND", d.NUSERS, d.UEND(d.NUSERS),
               std::to_string(d.NRATINGS) + " (NRATINGS)");
}

void check_probe(const std::string& file, const ProbeList& p, const Array<int32_t>& SHORTID,
                 int32_t users) {
  const int32_t A = p.PROBE_MOVIES, B = p.PROBE_COUNT;
  int32_t prev = 0;
  for (int64_t m = 1; m <= A; ++m) {
    // prev starts at 0, so PEND(1) must be at least 1 and every probe movie holds at least one
    // entry; PEND(0) itself is not examined.
    if (p.PEND(m) <= prev || p.PEND(m) > B)
      fail_value(file, "PEND", m, p.PEND(m), std::to_string(prev + 1) + ".." + std::to_string(B));
    prev = p.PEND(m);
    if (p.PMOVIE(m) < 1 || p.PMOVIE(m) > full_movies)
      fail_value(file, "PMOVIE", m, p.PMOVIE(m), "1..17770");
  }
  if (prev != B) fail_value(file, "PEND", A, prev, std::to_string(B) + " (PROBE_COUNT)");
  for (int64_t i = 1; i <= B; ++i) {
    int32_t raw = p.PUSER(i);
    // The raw id is range-checked before it indexes SHORTID.
    if (raw < 1 || raw > max_raw_user) fail_value(file, "PUSER", i, raw, "1..2649429");
    int32_t u = SHORTID(raw);
    if (u < 1 || u > users)
      fail_value(file, "short index of PUSER", i, u, "1.." + std::to_string(users));
    if (p.PSTARS(i) < 1 || p.PSTARS(i) > 5) fail_value(file, "PSTARS", i, p.PSTARS(i), "1..5");
  }
}

}  // namespace rl
