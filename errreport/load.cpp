/*
 * Reads the model file and the four shared inputs into a Run and checks the probe values before
 * scoring. The weights layout goes through the shared reader, which takes the user count from the
 * file's length. The weightsb layout is read here through InputFile: NCAT is checked, then the
 * bytes needed without user rows, then the user count that fits, and only then the four tables in
 * file order. The shared inputs follow the same split between input_table reads and the rl
 * readers. check_probe_values stops with the bad-input status, while check_probe_groups uses stop
 * 5 on the movie-group ends.
 */
#include "load.h"

#include <algorithm>

#include "checked_io.h"
#include "fail.h"
#include "files/category_models.h"
#include "files/prepared_inputs.h"
#include "paths.h"
#include "print.h"
#include "record_file.h"

namespace er {

namespace {

// Shared by loading and by the messages of both probe checks.
const std::string probe_path = rl::files::probe.path();

void note_model_users(const std::string& mapped, int64_t users) {
  // A user count other than the full one only warns, and reading goes on with the smaller or
  // larger count.
  if (users != rl::full_users)
    rl::warn(mapped + ": its length fits " + std::to_string(users) + " users, not " +
             std::to_string(rl::full_users) + "; reading it as a model of " +
             std::to_string(users) + " users");
}

// errreport: the shared reader, with the user count from the file's length.
void load_weights(Model& m, const std::string& path) {
  rl::WeightsModel w;
  // Returns the user count that the file's length fits, with the full sizes as the expected shape.
  m.USERS = rl::read_weights_fitting(path, rl::full_movies, rl::full_users, w);
  m.NCAT = w.NCAT;
  // NCAT is shown before it is validated, so a bad value still appears on the console.
  rl::integer_item(rl::console_slot, m.NCAT, rl::line_end);
  note_model_users(rl::map_path(path), m.USERS);
  // Only the first score of each user row is used: a model needs a category.
  if (m.NCAT < 1) rl::fail_value(rl::map_path(path), "NCAT", 1, m.NCAT, "1 or more");
  m.BINSCORE = std::move(w.BINSCORE);
  m.USERSCORE = std::move(w.USERSCORE);
}

// errreport_b: every read checked; the user count from the length, as the layout says.
void load_weightsb_checked(Model& m, const std::string& path) {
  InputFile f;
  input_open(f, path);
  input_value(f, "NCAT", m.NCAT);
  rl::integer_item(rl::console_slot, m.NCAT, rl::line_end);
  const rl::ModelLayout layout = rl::ModelLayout::weightsb;
  // A negative count sizes tables with crossed bounds; one whose tables without the
  // user rows already need more than the file holds is a short read to come.
  if (m.NCAT < 0)
    runtime_stop(stop_index, f.path + ": NCAT holds " + std::to_string(m.NCAT) +
                                 ", expected 0 or more");
  // The byte count for 0 users is the least any file of this NCAT can hold; a shorter file would
  // fail on a later read, so it stops now with the short-read status.
  const int64_t without_users = rl::model_bytes(layout, m.NCAT, rl::full_movies, 0);
  if (without_users > f.length)
    runtime_stop(stop_short_read, f.path + ": " + rl::field_text("NCAT", m.NCAT) + " gives " +
                                      std::to_string(without_users) +
                                      " bytes without the user rows, the file holds " +
                                      std::to_string(f.length));
  // A negative result means no user count makes the file's length match the layout.
  m.USERS = rl::model_users(layout, m.NCAT, rl::full_movies, f.length, rl::full_users);
  if (m.USERS < 0)
    runtime_stop(stop_layout, f.path + ": its " + std::to_string(f.length) + " bytes fit the " +
                                  rl::layout_name(layout) + " layout with NCAT " +
                                  std::to_string(m.NCAT) + " for no user count");
  note_model_users(f.path, m.USERS);
  // The four shapes follow file order, and each input_table reads from position 0, so the reads
  // must stay in this order.
  const auto t = rl::model_tables(layout, m.NCAT, rl::full_movies, m.USERS);
  input_table(f, t[0], m.UBIN);
  input_table(f, t[1], m.MOVBIN);
  input_table(f, t[2], m.USERSCORE);
  input_table(f, t[3], m.MOVSPREAD);
  input_close(f);
}

}  // namespace

void read_probe_checked(const std::string& path, rl::ProbeList& p) {
  InputFile f;
  input_open(f, path);
  input_value(f, "PROBE_MOVIES", p.PROBE_MOVIES);
  input_value(f, "PROBE_COUNT", p.PROBE_COUNT);
  const int64_t A = p.PROBE_MOVIES, B = p.PROBE_COUNT;
  // The shapes are built before the sign check so that the message can name the first table whose
  // count is negative.
  const auto t = rl::probe_tables(A, B);
  if (A < 0 || B < 0) {  // bounds that cross: stop 5
    const std::string field = A < 0 ? rl::field_text("PROBE_MOVIES", A)
                                    : rl::field_text("PROBE_COUNT", B);
    std::string text = f.path + ": " + field + ", expected 0 or more";
    for (const rl::TableShape& s : t)
      if (s.count() < 0) {
        text = std::string("cannot size table ") + s.name + " as " + std::to_string(s.lo1) +
               ".." + std::to_string(s.hi1) + " (" + f.path + ": " + field + ")";
        break;
      }
    runtime_stop(stop_index, text);
  }
  const std::string fields =
      rl::field_text("PROBE_MOVIES", p.PROBE_MOVIES) + ", " + rl::field_text("PROBE_COUNT", B);
  // Both counts must account for the file's length exactly: too few bytes is a short read, and too
  // many means the layout does not fit, a different status.
  const int64_t expected = rl::probe_bytes(A, B);
  if (expected != f.length) {
    std::string text = f.path + ": " + fields + " give " + std::to_string(expected) +
                       " bytes, the file holds " + std::to_string(f.length);
    runtime_stop(expected > f.length ? stop_short_read : stop_layout, text);
  }
  input_table(f, t[0], p.PEND);
  input_table(f, t[1], p.PMOVIE);
  input_table(f, t[2], p.PUSER);
  input_table(f, t[3], p.PSTARS);
  input_close(f);
}

namespace {

void load_shared_checked(Inputs& in) {
  InputFile f;
  input_open(f, rl::files::shortuserids2.path());
  // SHORTID spans raw ids 1..max_raw_user at 4 bytes each, read from the start of the file.
  input_table(f, {"SHORTID", 1, 1, rl::max_raw_user, 1, 1, 4}, in.SHORTID);
  input_close(f);

  read_probe_checked(probe_path, in.PROBE);

  input_open(f, rl::files::statistics.path());
  const auto t = rl::statistics_tables(rl::full_users, rl::full_movies);
  input_table(f, t[0], in.STATS.USIZE);
  input_table(f, t[1], in.STATS.USTAT);
  input_table(f, t[2], in.STATS.MSTAT);
  input_close(f);

  // MEND is indexed 0..full_movies and read from position 1, the first byte of the file.
  const rl::TableShape mend{"MEND", 1, 0, rl::full_movies, 1, 1, 4};
  input_open(f, rl::files::movieend.path());
  input_table(f, mend, in.MEND, 1);
  // Closes every slot, including the one movieend.dat is open on.
  input_close_all();
}

}  // namespace

void load_model(Run& run, const std::string& path) {
  if (run.traits.layout == rl::ModelLayout::weights)
    load_weights(run.model, path);
  else
    load_weightsb_checked(run.model, path);
}

void load_shared_inputs(Run& run) {
  if (run.traits.checked) return load_shared_checked(run.in);
  Inputs& in = run.in;
  rl::read_shortids(rl::files::shortuserids2.path(), in.SHORTID, rl::Need::used);
  rl::read_probe(probe_path, in.PROBE);
  rl::read_statistics(rl::files::statistics.path(), rl::full_users, rl::full_movies, in.STATS,
                      rl::Need::used);
  rl::read_movieend(rl::files::movieend.path(), in.MEND);
}

void check_probe_values(const Run& run) {
  const rl::ProbeList& p = run.in.PROBE;
  const std::string probe = rl::map_path(probe_path);
  if (p.PROBE_COUNT < 1) rl::fail_value(probe, "PROBE_COUNT", 1, p.PROBE_COUNT, "1 or more");
  // Short indices index the model's user rows and the statistics' fixed full shape.
  const int32_t users = static_cast<int32_t>(std::min<int64_t>(run.model.USERS, rl::full_users));
  rl::check_probe(probe, p, run.in.SHORTID, users);
  const std::string stats = rl::map_path(rl::files::statistics.path());
  for (int64_t i = 1; i <= p.PROBE_COUNT; ++i) {
    // Each entry maps its raw user through SHORTID to a short index, then checks that user's size
    // class, which later indexes the size table.
    int32_t u = run.in.SHORTID(p.PUSER(i));
    int32_t s = run.in.STATS.USIZE(u);
    if (s < 1 || s > rl::full_movies) rl::fail_value(stats, "USIZE", u, s, "1..17770");
  }
}

void check_probe_groups(const Run& run) {
  const rl::ProbeList& p = run.in.PROBE;
  const std::string probe = rl::map_path(probe_path);
  if (p.PROBE_COUNT < 1)
    runtime_stop(stop_index, probe + ": PROBE_COUNT holds " + std::to_string(p.PROBE_COUNT) +
                                 ", expected 1 or more (a probe list to score)");
  for (int64_t m = 1; m <= p.PROBE_MOVIES; ++m) {
    // Ends 3, 3, 7 with PROBE_COUNT 7 pass, since group 2 is simply empty; ends 3, 2 stop at movie
    // 2.
    const int32_t before = m == 1 ? 0 : p.PEND(m - 1);
    if (p.PEND(m) < before)
      runtime_stop(stop_index, probe + ": PEND at " + std::to_string(m) + " holds " +
                                   std::to_string(p.PEND(m)) + ", below the end before it (" +
                                   std::to_string(before) + ")");
  }
  if (p.PEND(p.PROBE_MOVIES) != p.PROBE_COUNT)
    runtime_stop(stop_index, probe + ": PEND at " + std::to_string(p.PROBE_MOVIES) + " holds " +
                                 std::to_string(p.PEND(p.PROBE_MOVIES)) +
                                 ", expected PROBE_COUNT (" + std::to_string(p.PROBE_COUNT) +
                                 ")");
}

}  // namespace er
