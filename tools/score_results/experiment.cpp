#include "experiment.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fail.h"
#include "figures.h"
#include "json_writer.h"
#include "queries.h"
#include "shared_inputs.h"
#include "text_lines.h"
#include "version.h"

namespace score {

namespace {

struct StepRecord {
  std::string name, program;  // program "" when the runner did the step itself
  int64_t status = 0;
  double seconds = 0;
  int64_t peak_memory_bytes = -1;  // -1 when not measured
};

struct Report {
  const char* step;
  const char* model;
  ReportFigures figures;
};

struct BinTest {
  double rmse = 0;
  int64_t count = 0;
};

struct Scored {
  int64_t queries = 0;
  bool answers = false;
  QualifyingFigures figures;
  std::string csv;
};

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
    for (std::size_t b = 0;;) {
      std::size_t tab = line.find('\t', b);
      f.emplace_back(line.substr(b, tab == std::string_view::npos ? std::string_view::npos : tab - b));
      if (tab == std::string_view::npos) break;
      b = tab + 1;
    }
    StepRecord s;
    char* end = nullptr;
    if (f.size() != 5 || f[0].empty() || !whole_number(f[2], s.status)) bad_line(path, lines.number, line, "expected a step record");
    s.seconds = std::strtod(f[3].c_str(), &end);
    if (f[3].empty() || *end != '\0') bad_line(path, lines.number, line, "expected the seconds");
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
  s.seconds = std::round(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() * 1000) / 1000;
  struct rusage usage;
  if (::getrusage(RUSAGE_SELF, &usage) == 0) s.peak_memory_bytes = static_cast<int64_t>(usage.ru_maxrss) * 1024;
  return s;
}

// bin_test closes its stdout with " RMSE   SQUARED_ERROR   COUNT".
std::optional<BinTest> read_bin_test(const std::string& path) {
  const std::string text = read_text_file(path);
  Lines lines(text);
  std::string_view line, last;
  while (lines.next_filled(line)) last = line;
  BinTest b;
  int64_t squared;
  char rmse_text[64], squared_text[64], count_text[64], rest;
  std::string s(last);
  if (std::sscanf(s.c_str(), "%63s %63s %63s %c", rmse_text, squared_text, count_text, &rest) == 3 &&
      whole_number(squared_text, squared) && whole_number(count_text, b.count)) {
    char* end = nullptr;
    b.rmse = std::strtod(rmse_text, &end);
    if (*end == '\0' && std::isfinite(b.rmse)) return b;
  }
  rl::warn(path + ": no closing line of figures; the training RMSE is left out");
  return std::nullopt;
}

Scored score_queries(const ExperimentFacts& facts, const TrainingMeans& means, int32_t max_movie) {
  QueryFiles files;
  files.list = facts.folder + "/download/qualifying.txt";
  files.results = facts.folder + "/work/results.txt";
  const std::string answers = facts.folder + "/download/qualifying_answers.txt";
  Scored s;
  s.answers = exists(answers);
  if (s.answers) files.answers = answers;
  s.csv = "user,movie,prediction,actual\n";
  s.queries = walk_queries(files, max_movie, [&](const Query& q) {
    s.csv.append(q.user).append(",").append(std::to_string(q.movie)).append(",").append(q.prediction).append(",");
    if (q.star) {
      s.csv += static_cast<char>('0' + q.star);
      s.figures.add(means, q.movie, q.predicted, q.star);
    }
    s.csv += '\n';
  });
  if (s.answers && s.queries == 0) rl::fail_input(answers + ": holds no queries");
  return s;
}

void error_figures(JsonWriter& j, const ErrorSums& e) {
  j.key("rmse");
  j.number(static_cast<double>(e.rmse()));
  j.key("mae");
  j.number(static_cast<double>(e.mae()));
}

void json_figures(JsonWriter& j, const std::optional<BinTest>& bin_test, const std::vector<Report>& reports,
                  const Scored& s) {
  j.key("figures");
  j.begin_object();
  j.key("bin_test_training_rmse");
  bin_test ? j.number(bin_test->rmse) : j.null();
  j.key("reports");
  j.begin_object();
  for (const Report& r : reports) {
    j.key(r.step);
    j.begin_object();
    j.key("model");
    j.string(r.model);
    j.key("probe_rmse");
    r.figures.count > 0 ? j.number(static_cast<double>(std::sqrt(r.figures.squared / r.figures.count))) : j.null();
    j.key("probe_count");
    j.number(static_cast<int64_t>(r.figures.count));
    j.end_object();
  }
  j.end_object();
  const QualifyingFigures& q = s.figures;
  j.key("results");
  if (s.answers) {
    j.begin_object();
    error_figures(j, q.results);
    j.key("count");
    j.number(q.results.count);
    j.end_object();
  } else {
    j.null();
  }
  j.key("baselines");
  if (s.answers) {
    j.begin_object();
    j.key("global_mean");
    j.begin_object();
    error_figures(j, q.global_mean);
    j.end_object();
    j.key("movie_mean");
    j.begin_object();
    error_figures(j, q.movie_mean);
    j.end_object();
    j.end_object();
  } else {
    j.null();
  }
  j.key("beats");
  if (s.answers) {
    j.begin_object();
    j.key("global_mean");
    j.boolean(q.results.rmse() < q.global_mean.rmse());
    j.key("movie_mean");
    j.boolean(q.results.rmse() < q.movie_mean.rmse());
    j.end_object();
  } else {
    j.null();
  }
  j.end_object();
}

void json_steps(JsonWriter& j, const std::vector<StepRecord>& steps) {
  j.key("steps");
  j.begin_array();
  for (const StepRecord& s : steps) {
    j.begin_object();
    j.key("name");
    j.string(s.name);
    j.key("program");
    s.program.empty() ? j.null() : j.string(s.program);
    j.key("status");
    j.number(s.status);
    j.key("seconds");
    j.number(s.seconds);
    j.key("peak_memory_bytes");
    s.peak_memory_bytes < 0 ? j.null() : j.number(s.peak_memory_bytes);
    j.end_object();
  }
  j.end_array();
}

void json_facts(JsonWriter& j, const ExperimentFacts& f, const rl::UserData& d, const TrainingMeans& means,
                int64_t probe, const Scored& s) {
  j.key("data");
  j.begin_object();
  j.key("source");
  j.string(f.source);
  j.key("path");
  f.path.empty() ? j.null() : j.string(f.path);
  for (auto [name, value] : {std::pair<const char*, int64_t>{"ratings", d.NRATINGS}, {"users", d.NUSERS},
                             {"movies", means.movies_rated}, {"probe", probe}, {"queries", s.queries}}) {
    j.key(name);
    j.number(value);
  }
  j.key("answers_known");
  j.boolean(s.answers);
  j.end_object();
  j.key("builders");
  j.begin_object();
  j.key("start");
  j.string(f.start);
  j.key("grow");
  f.grow.empty() ? j.null() : j.string(f.grow);
  j.key("refine");
  j.string(f.refine);
  j.key("means");
  j.string(f.means);
  j.end_object();
  j.key("seed");
  j.number(static_cast<int64_t>(f.seed));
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
  if (!s.answers) return;
  print_qualifying(s.figures, means);
  const QualifyingFigures& q = s.figures;
  auto compare = [&](const ErrorSums& base, const char* name) {
    const long double r = q.results.rmse(), b = base.rmse();
    return std::string(r < b ? "beats " : r > b ? "loses to " : "ties with ") + name + " (" + fixed4(b) + ")";
  };
  std::printf("results.txt RMSE %s: %s, %s\n", fixed4(q.results.rmse()).c_str(),
              compare(q.global_mean, "the global mean").c_str(), compare(q.movie_mean, "the movie means").c_str());
}

// Both files under temporary names first, then renamed: all or nothing.
void write_outputs(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::string> temporaries;
  for (const auto& [path, bytes] : files) {
    std::string tmp = path + ".tmp." + std::to_string(::getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) ok = false;
    temporaries.push_back(tmp);
    if (!ok) {
      for (const std::string& t : temporaries) std::remove(t.c_str());
      rl::fail_output(path + ": cannot be written");
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i)
    if (std::rename(temporaries[i].c_str(), files[i].first.c_str()) != 0) rl::fail_output(files[i].first + ": cannot be written");
}

}  // namespace

int record_experiment(const ExperimentFacts& facts, std::chrono::steady_clock::time_point started) {
  const std::string& exp = facts.folder;
  rl::UserData d;
  read_training(exp + "/drive_c/ratinglab/dataset/userdata1.dat", d);
  const TrainingMeans means(d);
  rl::ProbeList probe;
  rl::read_probe(exp + "/work/probe.dat", probe);
  std::vector<StepRecord> steps = read_steps(exp + "/logs/steps.tsv");
  const Scored scored = score_queries(facts, means, d.NMOVIES);
  const std::vector<Report> reports = {
      {"errreport", "weights", read_report(exp + "/reports/errreport/errorbyrating.txt")},
      {"errreport_b", "weightsb", read_report(exp + "/reports/errreport_b/errorbyrating.txt")}};
  const std::optional<BinTest> bin_test = read_bin_test(facts.bin_test_log);

  JsonWriter j;
  j.begin_object();
  j.key("schema");
  j.number(int64_t{1});
  j.key("toolkit_version");
  j.string(rl::toolkit_version());
  j.key("command_line");
  j.begin_array();
  for (const std::string& word : facts.command_line) j.string(word);
  j.end_array();
  json_facts(j, facts, d, means, probe.PROBE_COUNT, scored);
  steps.push_back(own_step(started));
  json_steps(j, steps);
  json_figures(j, bin_test, reports, scored);
  j.end_object();
  write_outputs({{exp + "/summary.json", j.text()}, {exp + "/predictions.csv", scored.csv}});
  print_lines(reports, bin_test, scored, means);
  return 0;
}

}  // namespace score
