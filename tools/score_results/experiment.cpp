/*
 * Gathers an experiment folder's files (training ratings, probe list, step log, query files, two
 * error reports and bin_test's log) into one JSON record and a CSV of predictions, then prints the
 * summary lines. record_experiment reads every input and builds the whole JSON in memory with
 * JsonWriter before stage_outputs is called. It appends this program's own step entry last, so
 * that entry's time covers all the reading and scoring. Both files are written between
 * stage_outputs and commit_outputs, and the lines are printed only after the commit. A missing
 * bin_test closing line only warns and leaves that figure null.
 */
#include "experiment.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

#include "fail.h"
#include "figures.h"
#include "files/prepared_inputs.h"
#include "json_writer.h"
#include "program.h"
#include "queries.h"
#include "record_file.h"
#include "text_lines.h"
#include "version.h"

namespace score {

namespace {

// One row of steps.tsv, or this program's own entry; the JSON shows an empty program and a
// negative peak as null.
struct StepRecord {
  std::string name, program;  // program "" when the runner did the step itself
  int64_t status = 0;
  double seconds = 0;
  int64_t peak_memory_bytes = -1;  // -1 when not measured
};

// step names the JSON object under "reports" and the printed heading; model is the stem printed as
// "model.dat".
struct Report {
  const char* step;
  const char* model;
  ReportFigures figures;
};

// Only the RMSE and the count are kept; the squared error on the same line is checked but dropped.
struct BinTest {
  double rmse = 0;
  int64_t count = 0;
};

// queries counts every query walked; figures grows only for queries whose true star is known; csv
// is the whole predictions.csv text.
struct Scored {
  int64_t queries = 0;
  bool answers = false;
  QualifyingFigures figures;
  std::string csv;
};

// Any successful stat counts, whatever kind of entry the path names.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// logs/steps.tsv: NAME, PROGRAM ("-" for the runner's own steps), STATUS, SECONDS,
// PEAK_BYTES ("-" when not measured), tab-separated.
std::vector<StepRecord> read_steps(const std::string& path) {
  const std::string text = read_text_file(path);
  Lines lines(text);
  std::string_view line;
  std::vector<StepRecord> steps;
  while (lines.next_filled(line)) {
    std::vector<std::string> f;
    // Each tab ends a field, so "a\t\tb" gives an empty middle field and a trailing tab gives an
    // empty last one; five fields need exactly four tabs. Example: "prepare\t-\t0\t1.25\t-" gives
    // program "" and peak -1.
    for (std::size_t b = 0;;) {
      std::size_t tab = line.find('\t', b);
      f.emplace_back(line.substr(b, tab == std::string_view::npos ? std::string_view::npos : tab - b));
      if (tab == std::string_view::npos) break;
      b = tab + 1;
    }
    StepRecord s;
    char* end = nullptr;
    // Only the name must be non-empty; the program field may hold anything.
    if (f.size() != 5 || f[0].empty() || !whole_number(f[2], s.status)) bad_line(path, lines.number, line, "expected a step record");
    s.seconds = std::strtod(f[3].c_str(), &end);
    // The empty check is needed because strtod on "" returns 0 with end already at the terminator,
    // which would pass the second test.
    if (f[3].empty() || *end != '\0') bad_line(path, lines.number, line, "expected the seconds");
    // "-" leaves the default -1, which json_steps writes as null.
    if (f[4] != "-" && !whole_number(f[4], s.peak_memory_bytes)) bad_line(path, lines.number, line, "expected the peak memory");
    s.name = f[0];
    s.program = f[1] == "-" ? "" : f[1];
    steps.push_back(s);
  }
  return steps;
}

// This program is the last step: its entry is measured up to now.
StepRecord own_step(std::chrono::steady_clock::time_point started) {
  StepRecord s;
  s.name = s.program = "score_results";
  // Rounded to milliseconds: 2.34567 s becomes round(2345.67) / 1000 = 2.346.
  s.seconds = std::round(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() * 1000) / 1000;
  struct rusage usage;
  // ru_maxrss is in kilobytes on Linux, hence the factor 1024; if getrusage fails the peak stays
  // -1 and is written as null.
  if (::getrusage(RUSAGE_SELF, &usage) == 0) s.peak_memory_bytes = static_cast<int64_t>(usage.ru_maxrss) * 1024;
  return s;
}

// bin_test closes its stdout with " RMSE   SQUARED_ERROR   COUNT"; the squared error is
// printed as a single, in exponent form once it is large ("9.155509e+007").
std::optional<BinTest> read_bin_test(const std::string& path) {
  const std::string text = read_text_file(path);
  Lines lines(text);
  std::string_view line, last;
  while (lines.next_filled(line)) last = line;
  BinTest b;
  char rmse_text[64], squared_text[64], count_text[64], rest;
  const std::string s(last);
  auto number = [](const char* t, double& v) {
    char* end = nullptr;
    v = std::strtod(t, &end);
    return *end == '\0' && std::isfinite(v);
  };
  double squared;
  // The trailing %c makes a fourth token push the return value to 4, so only a line of exactly
  // three tokens is accepted. Example: " 0.9123   9.155509e+007   110" gives rmse 0.9123 and count
  // 110.
  if (std::sscanf(s.c_str(), "%63s %63s %63s %c", rmse_text, squared_text, count_text, &rest) == 3 &&
      number(rmse_text, b.rmse) && number(squared_text, squared) && whole_number(count_text, b.count))
    return b;
  rl::warn(path + ": no closing line of figures; the training RMSE is left out");
  return std::nullopt;
}

// d.NMOVIES comes in as max_movie, the largest movie id the means' vectors (NMOVIES + 1 entries)
// can index.
Scored score_queries(const ExperimentFacts& facts, const TrainingMeans& means, int32_t max_movie) {
  QueryFiles files;
  files.list = facts.folder + "/download/qualifying.txt";
  files.results = facts.folder + "/work/results.txt";
  const std::string answers = facts.folder + "/download/qualifying_answers.txt";
  Scored s;
  s.answers = exists(answers);
  // Without the answers file the walk still pairs results.txt with qualifying.txt, so the CSV is
  // written with its actual column empty.
  if (s.answers) files.answers = answers;
  s.csv = "user,movie,prediction,actual\n";
  s.queries = walk_queries(files, max_movie, [&](const Query& q) {
    s.csv.append(q.user).append(",").append(std::to_string(q.movie)).append(",").append(q.prediction).append(",");
    if (q.star) {
      // A star is a single digit, so '0' + 4 gives '4'.
      s.csv += static_cast<char>('0' + q.star);
      s.figures.add(means, q.movie, q.predicted, q.star);
    }
    s.csv += '\n';
  });
  // Zero queries is refused only when answers exist; without them an empty walk is accepted.
  if (s.answers && s.queries == 0) rl::fail_input(answers + ": holds no queries");
  return s;
}

void error_figures(JsonWriter& j, const ErrorSums& e) {
  // The long double figures are narrowed to double; a zero count gives nan, which number(double)
  // writes as null.
  j.field("rmse", static_cast<double>(e.rmse()));
  j.field("mae", static_cast<double>(e.mae()));
}

void json_reports(JsonWriter& j, const std::vector<Report>& reports) {
  j.open_object("reports");
  for (const Report& r : reports) {
    j.open_object(r.step);
    j.field("model", r.model);
    // The RMSE is derived here from the report's sums; with no entries the key is null rather than
    // nan.
    if (r.figures.count > 0)
      j.field("probe_rmse", static_cast<double>(std::sqrt(r.figures.squared / r.figures.count)));
    else
      j.null_field("probe_rmse");
    j.field("probe_count", static_cast<int64_t>(r.figures.count));
    j.end_object();
  }
  j.end_object();
}

// results.txt, the baselines and the verdicts; null each when the answers are unknown.
void json_qualifying(JsonWriter& j, const Scored& s) {
  if (!s.answers) {
    // All three keys still appear, so the record keeps the same shape with or without answers.
    for (const char* k : {"results", "baselines", "beats"}) j.null_field(k);
    return;
  }
  const QualifyingFigures& q = s.figures;
  j.open_object("results");
  error_figures(j, q.results);
  j.field("count", q.results.count);
  j.end_object();
  j.open_object("baselines");
  for (auto [name, base] : {std::pair{"global_mean", &q.global_mean}, {"movie_mean", &q.movie_mean}}) {
    j.open_object(name);
    error_figures(j, *base);
    j.end_object();
  }
  j.end_object();
  j.open_object("beats");
  // Strictly less: a tie counts as not beating the baseline.
  j.field("global_mean", q.results.rmse() < q.global_mean.rmse());
  j.field("movie_mean", q.results.rmse() < q.movie_mean.rmse());
  j.end_object();
}

void json_figures(JsonWriter& j, const std::optional<BinTest>& bin_test, const std::vector<Report>& reports,
                  const Scored& s) {
  j.open_object("figures");
  if (bin_test)
    j.field("bin_test_training_rmse", bin_test->rmse);
  else
    j.null_field("bin_test_training_rmse");
  json_reports(j, reports);
  json_qualifying(j, s);
  j.end_object();
}

void json_steps(JsonWriter& j, const std::vector<StepRecord>& steps) {
  j.open_array("steps");
  for (const StepRecord& s : steps) {
    j.begin_object();
    j.field("name", s.name);
    // An empty program and a negative peak become null, mirroring the "-" fields of steps.tsv.
    s.program.empty() ? j.null_field("program") : j.field("program", s.program);
    j.field("status", s.status);
    j.field("seconds", s.seconds);
    s.peak_memory_bytes < 0 ? j.null_field("peak_memory_bytes") : j.field("peak_memory_bytes", s.peak_memory_bytes);
    j.end_object();
  }
  j.end_array();
}

void json_facts(JsonWriter& j, const ExperimentFacts& f, const rl::UserData& d, const TrainingMeans& means,
                int64_t probe, const Scored& s) {
  j.open_object("data");
  j.field("source", f.source);
  f.path.empty() ? j.null_field("path") : j.field("path", f.path);
  j.field("ratings", static_cast<int64_t>(d.NRATINGS));
  j.field("users", static_cast<int64_t>(d.NUSERS));
  // The movies with at least one training rating, which can be fewer than NMOVIES.
  j.field("movies", means.movies_rated);
  j.field("probe", probe);
  j.field("queries", s.queries);
  j.field("answers_known", s.answers);
  j.end_object();
  j.open_object("builders");
  j.field("start", f.start);
  f.grow.empty() ? j.null_field("grow") : j.field("grow", f.grow);
  j.field("refine", f.refine);
  j.field("means", f.means);
  j.end_object();
  j.field("seed", static_cast<int64_t>(f.seed));
}

// The summary lines: each report, bin_test, and results.txt beside the baselines.
void print_lines(const std::vector<Report>& reports, const std::optional<BinTest>& bin_test, const Scored& s,
                 const TrainingMeans& means) {
  for (const Report& r : reports) {
    std::printf("report %s (%s.dat):\n", r.step, r.model);
    print_report(r.figures);
  }
  if (bin_test)
    std::printf("training RMSE of bin_test: %s over %lld ratings\n", fixed4(bin_test->rmse).c_str(),
                static_cast<long long>(bin_test->count));
  // Without answers nothing is printed past the bin_test line.
  if (!s.answers) return;
  print_qualifying(s.figures, means);
  const QualifyingFigures& q = s.figures;
  auto compare = [&](const ErrorSums& base, const char* name) {
    const long double r = q.results.rmse(), b = base.rmse();
    // Example: r 0.95 against b 1.05 gives "beats the global mean (" followed by fixed4 of 1.05
    // and ")".
    return std::string(r < b ? "beats " : r > b ? "loses to " : "ties with ") + name + " (" + fixed4(b) + ")";
  };
  std::printf("results.txt RMSE %s: %s, %s\n", fixed4(q.results.rmse()).c_str(),
              compare(q.global_mean, "the global mean").c_str(), compare(q.movie_mean, "the movie means").c_str());
}

// Under a temporary name until the run commits its outputs (both together).
void write_text(const std::string& path, const std::string& bytes) {
  // Both files go through handle number 1, so each is closed before the next is opened.
  rl::open_file(path, rl::output_mode, 1);
  rl::put_bytes(1, 0, bytes.data(), bytes.size());
  rl::close_file(1);
}

}  // namespace

int record_experiment(const ExperimentFacts& facts, std::chrono::steady_clock::time_point started) {
  const std::string& exp = facts.folder;
  rl::UserData d;
  read_training(exp + "/drive_c/ratinglab/dataset/userdata1.dat", d);
  const TrainingMeans means(d);
  rl::ProbeList probe;
  rl::read_probe(exp + "/work/probe.dat", probe);
  // Read before this program's own entry is appended at the end.
  std::vector<StepRecord> steps = read_steps(exp + "/logs/steps.tsv");
  const Scored scored = score_queries(facts, means, d.NMOVIES);
  const std::vector<Report> reports = {
      {"errreport", "weights", read_report(exp + "/reports/errreport/errorbyrating.txt")},
      {"errreport_b", "weightsb", read_report(exp + "/reports/errreport_b/errorbyrating.txt")}};
  const std::optional<BinTest> bin_test = read_bin_test(facts.bin_test_log);

  JsonWriter j;
  j.begin_object();
  j.field("schema", int64_t{1});
  j.field("toolkit_version", rl::toolkit_version());
  j.open_array("command_line");
  for (const std::string& word : facts.command_line) j.string(word);
  j.end_array();
  json_facts(j, facts, d, means, probe.PROBE_COUNT, scored);
  // Called only after every input has been read and scored, so the recorded time covers that work.
  steps.push_back(own_step(started));
  json_steps(j, steps);
  json_figures(j, bin_test, reports, scored);
  j.end_object();
  // Handlers are installed just before outputs are staged, after all reading is done.
  rl::install_signal_handlers();
  rl::stage_outputs();
  write_text(exp + "/summary.json", j.text());
  write_text(exp + "/predictions.csv", scored.csv);
  rl::commit_outputs();
  // Printed only after both files are committed.
  print_lines(reports, bin_test, scored, means);
  return 0;
}

}  // namespace score
