// predict_qualifying: predicts every qualifying query through the user's best category
// that has a bin for the movie, and writes the predictions to "results.txt".
//
// Built twice: as delivered, with the fixed query counts and the query list read from
// "predictdata.dat"; and as predict_qualifying_prepare (COUNT_QUERIES and
// PREPARE_QUERIES set), which counts and parses "qualifying.txt" itself and writes
// "predictdata.dat".
#include <cstdint>
#include <string>

#include "files/bin_maps.h"
#include "files/category_models.h"
#include "files/prepared_inputs.h"
#include "files/query_list.h"
#include "query_text.h"
#include "ratinglab.h"

#ifndef COUNT_QUERIES
#define COUNT_QUERIES 0
#endif
#ifndef PREPARE_QUERIES
#define PREPARE_QUERIES 0
#endif

namespace {

constexpr bool count_queries = COUNT_QUERIES != 0;
constexpr bool prepare_queries = PREPARE_QUERIES != 0;

const std::string results_path = "results.txt";

// The tables of one run.
struct PredictRun {
  int32_t N = 0;                         // categories
  int32_t U = rl::full_users;            // users of "swapn2.dat"
  int32_t M = rl::full_qualifying_movies;
  int32_t Q = rl::full_qualifying_queries;
  rl::WeightsModel model;                // NCAT, BINSCORE [1..N, 1..17770]
  std::string QUALIFYING;                // the whole qualifying text
  rl::Array<uint16_t> BINRATING;         // [1..U, 1..N, 1..5]
  rl::Array<uint16_t> BINERROR;          // [1..U, 1..N, 1..5], freed at once
  rl::Array<uint32_t> CATERROR;          // [1..U, 1..N]; 4294967295 = not usable
  rl::Array<int32_t> SHORTID;            // [1..2649429]
  rl::QueryList queries;                 // QEND [0..M], QMOVIE [1..M+1], QUSER [1..Q]
  rl::Array<int32_t> QPRED;              // [1..Q]
  rl::Array<int32_t> MEND;               // [0..17770], loaded only
  rl::Array<uint8_t> SCORES;             // [1..100480507], loaded only
  rl::Array<int32_t> USERIDS;            // [1..100480507], loaded only
};

rl::Usage predict_usage() {
  rl::Usage u;
  u.name = prepare_queries ? "predict_qualifying_prepare" : "predict_qualifying";
  u.synopsis = u.name;
  u.purpose = prepare_queries
      ? "Counts and parses the qualifying text into the query list (saved as\n"
        "predictdata.dat), then predicts every query through the user's best category\n"
        "that has a bin for the movie and writes the predictions to results.txt."
      : "Predicts every qualifying query of the query list through the user's best\n"
        "category that has a bin for the movie and writes the predictions to results.txt.";
  u.inputs = {rl::files::weights.input(),
              rl::files::qualifying.input(prepare_queries ? rl::Need::used
                                                          : rl::Need::loaded_only),
              rl::files::swapn2.input()};
  if (!prepare_queries) u.inputs.push_back(rl::files::predictdata.input());
  u.inputs.push_back(rl::files::shortuserids2.input());
  for (const rl::FileSpec* f : {&rl::files::movieend, &rl::files::scores, &rl::files::userids2})
    u.inputs.push_back(f->input(rl::Need::loaded_only));
  if (prepare_queries) u.outputs.push_back(rl::files::predictdata.path());
  u.outputs.push_back(results_path);
  u.notes =
      "The bin maps (swapn2.dat) are used when weights.dat has categories; with none they\n"
      "are empty or absent.";
  return u;
}

// Every input but the bin maps, whose need depends on the category count: that one is
// checked once weights.dat is read.
void check_inputs_but_bin_maps(const rl::Usage& usage) {
  for (const rl::InputFile& in : usage.inputs)
    if (in.path != rl::files::swapn2.path()) rl::check_input(in);
}

void load_weights(PredictRun& run) {
  const std::string path = rl::files::weights.path();
  rl::read_weights_binscore(path, rl::full_movies, run.model);
  run.N = run.model.NCAT;
  rl::check_binscore(path, run.model.BINSCORE);
}

// "swapn2.dat" carries no user count. A file whose length is not that of the full user
// count but fits the three tables exactly for another count (one imported set of
// ratings, say) is read with that count.
void load_bin_maps(PredictRun& run) {
  const std::string path = rl::files::swapn2.path();
  run.U = rl::bin_maps_users(path, run.N, rl::full_users);
  if (run.U != rl::full_users)
    rl::warn(rl::map_path(path) + ": length " +
             std::to_string(static_cast<int64_t>(run.U) * run.N * 24) + " fits " +
             std::to_string(run.U) + " users of " + std::to_string(run.N) +
             " categories; predicting for " + std::to_string(run.U) + " users");
  rl::read_bin_maps(path, run.U, run.N, run.BINRATING, run.BINERROR, run.CATERROR);
  run.BINERROR.release();
}

// The prepare build: what goes into "predictdata.dat" must index the tables when it is
// read back.
void parse_queries(PredictRun& run) {
  const std::string text_path = rl::map_path(rl::files::qualifying.path());
  rl::QueryList& l = run.queries;
  int32_t movies = predict::parse_query_lines(run.QUALIFYING, text_path, l.QEND, l.QMOVIE, l.QUSER);
  for (int32_t k = 1; k <= movies; ++k)
    if (l.QMOVIE(k) < 1 || l.QMOVIE(k) > rl::full_movies)
      rl::fail_input(text_path + ": movie line " + std::to_string(k) + " holds movie " +
                     std::to_string(l.QMOVIE(k)) + ", expected 1..17770");
  for (int32_t q = 1; q <= run.Q; ++q)
    if (l.QUSER(q) < 1 || l.QUSER(q) > rl::max_raw_user)
      rl::fail_input(text_path + ": query line " + std::to_string(q) + " holds user " +
                     std::to_string(l.QUSER(q)) + ", expected 1..2649429");
}

// Every query, walked as the prediction walks them: its raw user id has a short index
// 1..U and its movie lies in 1..17770. Checked before any output is staged.
void check_queries(const PredictRun& run) {
  const rl::QueryList& l = run.queries;
  const std::string data = rl::files::predictdata.path();
  int32_t k = 1;
  int32_t m = l.QMOVIE(1);
  for (int32_t q = 1; q <= run.Q; ++q) {
    const int32_t raw = l.QUSER(q);
    if (raw < 1 || raw > rl::max_raw_user)
      rl::fail_value(data, "QUSER", q, raw, "a raw user id 1..2649429");
    const int32_t u = run.SHORTID(raw);
    if (u < 1 || u > run.U)
      rl::fail_input(rl::map_path(rl::files::shortuserids2.path()) + ": SHORTID at " +
                     std::to_string(raw) + " (user of query " + std::to_string(q) + ") holds " +
                     std::to_string(u) + ", expected 1.." + std::to_string(run.U));
    if (m < 1 || m > rl::full_movies)
      rl::fail_input(data + ": QMOVIE at " + std::to_string(k) + " (movie of query " +
                     std::to_string(q) + ") holds " + std::to_string(m) + ", expected 1..17770");
    if (k <= run.M && l.QEND(k) == q) {
      k = k + 1;
      m = l.QMOVIE(k);
    }
  }
}

// The query list from "predictdata.dat" (delivered) or from the qualifying text, which
// the prepare build then saves; both are checked whole before that.
void load_queries(PredictRun& run) {
  if (count_queries) predict::count_query_lines(run.QUALIFYING, run.M, run.Q);
  run.QPRED.dim(1, run.Q);
  if (prepare_queries) {
    rl::size_query_list(run.M, run.Q, run.queries);
    parse_queries(run);
    check_queries(run);
    rl::write_query_list(rl::files::predictdata.path(), run.queries);
  } else {
    rl::read_query_list(rl::files::predictdata.path(), run.M, run.Q, run.queries);
    check_queries(run);
  }
  rl::text_item(0, "Prediction data has been loaded.", rl::line_end);
}

void load_unused_tables(PredictRun& run) {
  rl::read_movieend(rl::files::movieend.path(), run.MEND);
  rl::text_item(0, "Movie sizes have been loaded.", rl::line_end);
  rl::read_scores(rl::files::scores.path(), run.SCORES);
  rl::text_item(0, "Scores have been loaded.", rl::line_end);
  rl::read_userids2(rl::files::userids2.path(), run.USERIDS);
  rl::text_item(0, "User ids have been loaded.", rl::line_end);
}

// The smallest usable CATERROR among the categories that give the movie a bin, the
// lower category on ties; the best so far is held as a single.
// Returns 0 when no category qualifies.
int32_t best_category(const PredictRun& run, int32_t u, int32_t m) {
  if (run.N == 0) return 0;
  float best = 4294967296.0f;
  int32_t bestj = 0, found = 0;
  const uint32_t* row = &run.CATERROR(u, 1);
  for (int32_t j = 1; j <= run.N; ++j) {
    if (run.model.BINSCORE(j, m) == 0) continue;
    uint32_t e = row[j - 1];
    if (e == 4294967295u) continue;
    if (static_cast<double>(e) < static_cast<double>(best)) {
      best = static_cast<float>(e);
      bestj = j;
    }
    found = found + 1;
  }
  return found >= 1 ? bestj : 0;
}

void predict_all(PredictRun& run) {
  const rl::QueryList& l = run.queries;
  int32_t k = 1;
  int32_t m = l.QMOVIE(1);
  for (int32_t q = 1; q <= run.Q; ++q) {
    if (q % 10000 == 0) {
      rl::console_locate(5, 1);
      rl::integer_item(0, q, rl::line_end);
    }
    const int32_t u = run.SHORTID(l.QUSER(q));
    const int32_t j = best_category(run, u, m);
    run.QPRED(q) = j > 0 ? run.BINRATING(u, j, run.model.BINSCORE(j, m)) : 4;
    if (k <= run.M && l.QEND(k) == q) {
      k = k + 1;
      m = l.QMOVIE(k);
    }
  }
}

void write_results(const PredictRun& run) {
  const rl::QueryList& l = run.queries;
  rl::open_file(results_path, rl::output_mode, 1);
  int32_t k = 1;
  rl::text_item(1, rl::trim_left(rl::int_to_text(l.QMOVIE(1))) + ":", rl::line_end);
  for (int32_t q = 1; q <= run.Q; ++q) {
    if (k <= run.M && q - 1 == l.QEND(k)) {
      k = k + 1;
      rl::text_item(1, rl::trim_left(rl::int_to_text(l.QMOVIE(k))) + ":", rl::line_end);
    }
    rl::text_item(1, rl::format_fixed2(run.QPRED(q)), rl::line_end);
  }
  rl::close_file(1);
}

}  // namespace

int main(int argc, char** argv) {
  const rl::Usage usage = predict_usage();
  rl::start_program(argc, argv, usage);
  check_inputs_but_bin_maps(usage);
  rl::console_clear();

  PredictRun run;
  load_weights(run);
  run.QUALIFYING = rl::read_qualifying_text(
      rl::files::qualifying.path(), prepare_queries ? rl::Need::used : rl::Need::loaded_only);
  load_bin_maps(run);
  // The short indices check the query list before the prepare build saves it.
  rl::read_shortids(rl::files::shortuserids2.path(), run.SHORTID, rl::Need::used);
  load_queries(run);
  load_unused_tables(run);

  predict_all(run);
  write_results(run);
  rl::commit_outputs();
  rl::wait_for_key();
  return 0;
}
