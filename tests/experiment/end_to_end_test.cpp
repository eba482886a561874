// Whole experiments through run_experiment with the real programs: a small generated
// set (growing path) and a slice of ml-latest-small (imported, random start). Each
// checks every step, the stated size of every output file, results.txt against the
// qualifying file line by line, predictions.csv against both, summary.json against
// its documented schema, and the figures of the summary. Two runs with one seed give
// the same files; the plots never fail a run. They are skipped while a program of the
// chain is not built yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "json_reader.h"
#include "test_support.h"

using namespace ratinglab;

namespace {

// Programs every end-to-end test needs built; SKIP_WITHOUT adds the program that makes the raw
// data.
const std::vector<std::string> CHAIN = {
    "pack_training", "movie_rmse", "prepare_inputs", "catbuild_4_grow", "catbuild_4",
    "catbuild_2", "bin_test", "predict_qualifying", "predict_qualifying_prepare", "errreport",
    "errreport_b", "score_results", "start_members", "run_experiment"};

// Returns the first name with no built program, or an empty string when all of them are built.
std::string missing_program(std::vector<std::string> names) {
  for (const std::string& n : names)
    if (!file_exists(program_path(n))) return n;
  return "";
}

// do/while(0) makes the macro a single statement; GTEST_SKIP inside it still returns from the test
// body, so nothing runs while a program is missing.
#define SKIP_WITHOUT(...)                                                        \
  do {                                                                           \
    std::vector<std::string> need = CHAIN;                                       \
    for (const char* extra : {__VA_ARGS__}) need.push_back(extra);               \
    std::string gone = missing_program(need);                                    \
    if (!gone.empty()) GTEST_SKIP() << "needs " << gone << ", which is not built yet"; \
  } while (0)

// Gives -1 instead of throwing for a missing file, so a size check fails with a readable value.
int64_t size_of(const std::string& path) {
  std::error_code ec;
  auto n = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

// Reads four bytes as a little-endian int32, with the loop starting at the highest byte: bytes 10
// 27 00 00 give 0x2710 = 10000; bytes.at throws when fewer than four bytes remain.
int32_t int32_at(const std::string& bytes, std::size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes.at(offset + i));
  return static_cast<int32_t>(v);
}

// With the default rounding mode, 6 gives 1.5 -> 2 and 10 gives 2.5 -> 2, while 3000 gives 750.
int64_t quarter(int64_t n) { return std::llrint(n / 4.0L); }  // ties to even

// Splits on \n and drops a trailing \r, so CR LF files compare line by line with plain ones; empty
// lines stay as empty strings, and a final newline adds no extra line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The keys of summary.json as docs/experiment.md documents them: "data.path" ->
// {"string", "null"}; "[]" stands for the elements of an array.
std::map<std::string, std::set<std::string>> documented_schema() {
  std::istringstream doc(read_file(std::string(RATINGLAB_SOURCE_DIR) + "/docs/experiment.md"));
  std::map<std::string, std::set<std::string>> keys;
  std::string line;
  bool inside = false;
  // A row such as "| `data.path` | string or null | ..." gives the key in group 1 and the type
  // words in group 2.
  const std::regex row("\\| `([a-z_.\\[\\]]+)` \\| ([a-z ]+) \\|.*");
  while (std::getline(doc, line)) {
    // Each "### " heading resets the scan, which is on only under the summary.json heading, so
    // rows of other tables are ignored.
    if (line.rfind("### ", 0) == 0) inside = line == "### summary.json";
    std::smatch m;
    if (!inside || !std::regex_match(line, m, row)) continue;
    std::istringstream types(m[2].str());
    // Type words are split on spaces and "or" is dropped, so "string or null" gives {string,
    // null}.
    for (std::string t; types >> t;)
      if (t != "or") keys[m[1]].insert(t);
  }
  return keys;
}

std::string kind_name(const Json& v) {
  switch (v.kind) {
    case Json::Null: return "null";
    case Json::Boolean: return "boolean";
    case Json::String: return "string";
    case Json::Array: return "array";
    case Json::Object: return "object";
    // A number whose text has no point or exponent counts as an integer: "3" is integer, while
    // "0.5" and "1e3" are number.
    case Json::Number: return v.text.find_first_of(".eE") == std::string::npos ? "integer" : "number";
  }
  // Reached only for a kind outside the listed cases.
  return "";
}

// Every value has a documented key and type; every documented key of an object is there.
void check_schema(const Json& v, const std::string& path, const std::map<std::string, std::set<std::string>>& doc) {
  // The root object has the empty path and no documented entry of its own.
  if (!path.empty()) {
    auto d = doc.find(path);
    // ASSERT ends only this call, so an undocumented key's children go unchecked while its
    // siblings are still checked.
    ASSERT_NE(d, doc.end()) << "undocumented key " << path;
    std::string kind = kind_name(v);
    // An integer also satisfies a key documented as number.
    const bool fits = d->second.count(kind) || (kind == "integer" && d->second.count("number"));
    EXPECT_TRUE(fits) << path << " is " << kind;
  }
  // Array elements take the path plus "[]", so the fields of step entries are looked up as
  // steps[].name.
  if (v.kind == Json::Array)
    for (const Json& item : v.items) check_schema(item, path + "[]", doc);
  if (v.kind != Json::Object) return;
  for (const auto& [key, child] : v.fields) check_schema(child, path.empty() ? key : path + "." + key, doc);
  // Each documented key whose parent path equals this object's path must be a field of it: at path
  // data, data.users requires users; at the root, every key without a dot is required.
  for (const auto& [key, types] : doc) {
    if (key.size() > 2 && key.substr(key.size() - 2) == "[]") continue;  // an element, not a field
    std::size_t dot = key.rfind('.');
    if ((dot == std::string::npos ? std::string() : key.substr(0, dot)) != path) continue;
    EXPECT_NE(v.find(key.substr(dot == std::string::npos ? 0 : dot + 1)), nullptr) << "missing " << key;
  }
}

// predictions.csv: one line per prediction of results.txt, with the query's user and
// movie from the qualifying file and the answer where known.
void check_predictions(const std::string& exp, bool answers) {
  // Walks results.txt and the qualifying file together, one non-empty qualifying line per results
  // line; answers use the same index q, so the answers file must follow the qualifying file line
  // for line.
  const std::vector<std::string> csv = lines_of(read_file(exp + "/predictions.csv"));
  const std::vector<std::string> res = lines_of(read_file(exp + "/work/results.txt"));
  const std::vector<std::string> qual = lines_of(read_file(exp + "/download/qualifying.txt"));
  const std::vector<std::string> ans =
      answers ? lines_of(read_file(exp + "/download/qualifying_answers.txt")) : std::vector<std::string>();
  ASSERT_FALSE(csv.empty());
  EXPECT_EQ(csv[0], "user,movie,prediction,actual");
  std::size_t row = 1, q = 0;
  std::string movie;
  for (std::size_t i = 0; i < res.size(); ++i) {
    while (q < qual.size() && qual[q].empty()) ++q;
    ASSERT_LT(q, qual.size());
    const std::string& query = qual[q];
    const std::string answer = answers ? ans.at(q) : "";
    ++q;
    // A movie line ends with ':' and sets the movie for the query lines under it; it adds no csv
    // row.
    if (res[i].back() == ':') {
      movie = res[i].substr(0, res[i].size() - 1);
      continue;
    }
    // The user is the query text before its first comma, and actual is the answer text after its
    // first comma, or empty when no answers are known.
    const std::string user = query.substr(0, query.find(','));
    const std::string actual = answers ? answer.substr(answer.find(',') + 1) : "";
    ASSERT_LT(row, csv.size());
    ASSERT_EQ(csv[row], user + "," + movie + "," + res[i] + "," + actual) << "results.txt line " << i + 1;
    ++row;
  }
  // Every csv row must have been matched, so no row beyond the results lines is allowed.
  EXPECT_EQ(row, csv.size()) << "predictions.csv has lines beyond results.txt";
}

// summary.json: the schema, and the facts and figures the run also shows elsewhere.
void check_record(const std::string& exp, const std::vector<std::string>& steps, int64_t users, int64_t ratings,
                  int64_t queries, bool answers, const std::string& summary) {
  const Json j = parse_json(read_file(exp + "/summary.json"));
  check_schema(j, "", documented_schema());
  // The schema version is compared through its text, which the reader also keeps for numbers.
  EXPECT_EQ(j["schema"].text, "1");
  EXPECT_EQ(j["data"]["users"].number, users);
  EXPECT_EQ(j["data"]["ratings"].number, ratings);
  EXPECT_EQ(j["data"]["queries"].number, queries);
  EXPECT_EQ(j["data"]["answers_known"].boolean, answers);
  const Json& recorded = j["steps"];
  // There must be one recorded step per expected step, in the same order, each with status "0".
  ASSERT_EQ(recorded.items.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(recorded.items[i]["name"].text, steps[i]);
    EXPECT_EQ(recorded.items[i]["status"].text, "0");
  }
  // Without answers there is no results RMSE to compare.
  if (!answers) return;
  char text[64];
  // The JSON figure, formatted to four decimals as summary.txt shows it, must appear there, so
  // both files state the same value to that precision.
  std::snprintf(text, sizeof text, "RMSE of results.txt:       %.4f", j["figures"]["results"]["rmse"].number);
  EXPECT_NE(summary.find(text), std::string::npos) << text << "\n" << summary;
}

// Everything a finished experiment must hold. raw is its raw dataset folder.
void check_experiment(const std::string& exp, const std::string& out,
                      const std::vector<std::string>& steps, bool answers) {
  // Every step ran, in order, and kept its log.
  std::size_t at = 0;
  // Each step must appear as "  name " at or after the place where the previous one was found,
  // which checks the order of the run's output.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    std::size_t p = out.find("  " + steps[i] + " ", at);
    EXPECT_NE(p, std::string::npos) << steps[i] << " missing or out of order in\n" << out;
    if (p != std::string::npos) at = p;
    // Copy steps, link_raw and score_results are not checked for a log; every other step must have
    // logs/NN_name.log, with NN its 1-based position, for example 04_prepare_inputs.log.
    if (steps[i].rfind("copy_", 0) != 0 && steps[i] != "link_raw" && steps[i] != "score_results") {
      char name[128];
      std::snprintf(name, sizeof name, "%s/logs/%02zu_%s.log", exp.c_str(), i + 1, steps[i].c_str());
      EXPECT_TRUE(file_exists(name)) << name;
    }
  }

  const std::string ds = exp + "/drive_c/ratinglab/dataset/", work = exp + "/work/";
  // userdata1.dat starts with three int32 values: A (which must be 17770), R and U, and most of
  // the sizes below follow from them.
  const std::string header = read_file(ds + "userdata1.dat").substr(0, 12);
  ASSERT_EQ(header.size(), 12u);
  const int64_t A = int32_at(header, 0), R = int32_at(header, 4), U = int32_at(header, 8);
  EXPECT_EQ(A, 17770);
  ASSERT_GT(U, 0);
  ASSERT_GT(R, 0);

  const std::string probe = read_file(work + "probe.dat").substr(0, 8);
  ASSERT_EQ(probe.size(), 8u);
  // PA and PB from the probe.dat header feed that file's own size.
  const int64_t PA = int32_at(probe, 0), PB = int32_at(probe, 4);

  // The qualifying shape, from the raw text.
  const std::vector<std::string> qual = lines_of(read_file(exp + "/download/qualifying.txt"));
  int64_t QM = 0, QQ = 0;
  // Non-empty lines with ':' count movies (QM) and the other non-empty lines count queries (QQ);
  // an empty line adds 0.
  for (const std::string& l : qual) (l.find(':') != std::string::npos ? QM : QQ) += !l.empty();
  ASSERT_GT(QQ, 0);

  const std::string rmse_start = read_file(work + "data/rmseStart.dat");
  ASSERT_EQ(rmse_start.size(), 2136u);
  // T is the int32 held in the last four bytes of the 2136-byte file.
  const int64_t T = int32_at(rmse_start, 2132);

  const int64_t NCAT = 32;
  struct Size {
    std::string path;
    int64_t bytes;
  };
  // Sizes are fixed for the per-movie and id tables and are otherwise computed from R, U, T, PA,
  // PB and the qualifying counts; with U 3000, quarter(U) is 750, so each catbinweights file is 4
  // * 32 * 750 = 96000 bytes.
  const std::vector<Size> sizes = {
      {work + "data/moviestarts.dat", 71084},
      {work + "data/userids.dat", 4 * R},
      {work + "data/ratingmovie.dat", R},
      {work + "data/userstarts.dat", 1920760},
      {work + "data/movieids.dat", 2 * R},
      {work + "data/ratinguser.dat", R},
      {work + "data/longuserids.dat", 10597716},
      {work + "data/sdates.dat", 2 * R},
      {work + "data/rmse.dat", 4 * T},
      {work + "data/rmseMovies.dat", 2 * T},
      {work + "data/rmseMoviesPrimary.dat", 1066},
      {work + "probe.dat", 16 + 8 * PA + 5 * PB},
      {work + "predictdata.dat", 4 * (2 * QM + 2 + QQ)},
      {ds + "userdata1.dat", 16 + 4 * U + 3 * R},
      {ds + "shortuserids2.dat", 10597716},
      {ds + "statistics.dat", 3912596},
      {ds + "movieend.dat", 71084},
      {ds + "scores.dat", R},
      {ds + "userids2.dat", 4 * R},
      {ds + "catbinweights1.dat", 4 * NCAT * quarter(U)},
      {ds + "catbinweights2.dat", 4 * NCAT * quarter(U)},
      {ds + "weights.dat", 4 + NCAT * A + 4 * U * NCAT},
      {ds + "weightsb.dat", 4 + 2 * U * NCAT + 2 * NCAT * A + 4 * U * NCAT + 2 * NCAT * A},
      {ds + "swapn2.dat", (2 + 2) * 5 * U * NCAT + 4 * U * NCAT},
  };
  for (const Size& s : sizes) EXPECT_EQ(size_of(s.path), s.bytes) << s.path;
  // Both report programs must leave a non-empty errorbyrating.txt and errorbysize.txt under
  // reports/.
  for (const char* r : {"errreport", "errreport_b"})
    for (const char* f : {"errorbyrating.txt", "errorbysize.txt"})
      EXPECT_GT(size_of(exp + "/reports/" + r + "/" + f), 0) << r << "/" << f;

  // results.txt: the movie lines of the qualifying file, and under each one line per
  // query with a whole rating in the "0.00" pattern, CR LF ended.
  const std::string results = read_file(work + "results.txt");
  EXPECT_EQ(results.substr(results.size() - 2), "\r\n");
  const std::vector<std::string> res = lines_of(results);
  std::vector<std::string> qual_lines;
  for (const std::string& l : qual)
    if (!l.empty()) qual_lines.push_back(l);
  // The number of results lines must equal the number of non-empty qualifying lines; movie lines
  // are copied verbatim and every other line is a whole rating from 1.00 to 5.00.
  ASSERT_EQ(res.size(), qual_lines.size());
  const std::regex prediction("[1-5]\\.00");
  for (std::size_t i = 0; i < res.size(); ++i) {
    if (qual_lines[i].find(':') != std::string::npos)
      ASSERT_EQ(res[i], qual_lines[i]) << "line " << i + 1;
    else
      ASSERT_TRUE(std::regex_match(res[i], prediction)) << "line " << i + 1 << ": " << res[i];
  }

  // The summary's figures are finite RMSE values.
  const std::string summary = read_file(exp + "/summary.txt");
  // summary.txt must also appear verbatim in stdout.
  EXPECT_NE(out.find(summary), std::string::npos);
  std::vector<std::string> labels = {"probe RMSE of errreport:", "probe RMSE of errreport_b:",
                                     "training RMSE of bin_test:"};
  // The results and baseline RMSE lines are required only when answers are known.
  if (answers)
    labels.insert(labels.end(), {"RMSE of results.txt:", "RMSE of the global mean:", "RMSE of the movie means:"});
  for (const std::string& label : labels) {
    std::size_t p = summary.find(label);
    ASSERT_NE(p, std::string::npos) << label << "\n" << summary;
    // strtod skips the spaces after the label and reads the value; 0 to 4 bounds the error between
    // ratings 1 and 5.
    double v = std::strtod(summary.c_str() + p + label.size(), nullptr);
    EXPECT_TRUE(std::isfinite(v) && v >= 0 && v <= 4) << label << " " << v;
  }
  // Whether the model beats each baseline, in plain words.
  const std::regex verdict("results\\.txt RMSE [0-9.]+: (beats|loses to|ties with) the global mean \\([0-9.]+\\), "
                           "(beats|loses to|ties with) the movie means \\([0-9.]+\\)\n");
  // The verdict line is required when answers are known and must be absent when they are not.
  EXPECT_EQ(std::regex_search(summary, verdict), answers) << summary;

  check_predictions(exp, answers);
  check_record(exp, steps, U, R, QQ, answers, summary);
}

// The plots: made, or skipped with the reason (while no Python has the package).
void check_plots(const std::string& exp, const std::string& out) {
  // Only a whole stdout line naming this run's index.html counts as made; otherwise a skipped line
  // is required.
  if (out.find("\nplots: " + exp + "/plots/index.html\n") != std::string::npos)
    EXPECT_TRUE(file_exists(exp + "/plots/index.html"));
  else
    EXPECT_NE(out.find("\nplots: skipped, "), std::string::npos) << out;
}

// Every file under a folder, relative to it.
std::vector<std::string> files_under(const std::string& root) {
  // Paths are made relative and sorted so that two trees compare as equal lists.
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

// Replaces every non-overlapping match from left to right, then appends the text after the last
// match.
std::string replace_all(const std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t p; (p = text.find(from, at)) != std::string::npos; at = p + from.size())
    out.append(text, at, p - at).append(to);
  return out.append(text, at, std::string::npos);
}

}  // namespace

TEST(EndToEnd, GeneratedSetThroughTheGrowingRun) {
  SKIP_WITHOUT("make_dataset");
  TempDir t;
  // With 3000 users, the catbinweights sizes above come to 96000 bytes.
  RunResult r = run_program("run_experiment", t.path,
                            {"--ratings", "300000", "--users", "3000", "--seed", "5",
                             "--start", "grow", t / "exp"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The expected steps include the copy steps that run between the builds, and generated data has
  // known answers.
  check_experiment(t / "exp", r.out,
                   {"make_dataset", "pack_training", "movie_rmse", "prepare_inputs",
                    "catbuild_4_grow", "copy_members_1_to_2", "catbuild_4", "copy_members_2_to_1",
                    "catbuild_2", "bin_test", "predict_qualifying_prepare", "errreport",
                    "errreport_b", "score_results"},
                   true);
  check_plots(t / "exp", r.out);
}

TEST(EndToEnd, SeededRunsGiveTheSameFilesByteForByte) {
  SKIP_WITHOUT("make_dataset");
  // The same options in two folders (the same relative EXP, so the same command line).
  TempDir a, b;
  // A relative exp keeps both command lines identical.
  const std::vector<std::string> options = {"--ratings", "300000", "--users", "3000", "--seed", "5",
                                            "--start", "grow", "--no-plots", "exp"};
  RunResult ra = run_program("run_experiment", a.path, options);
  RunResult rb = run_program("run_experiment", b.path, options);
  ASSERT_EQ(ra.status, 0) << ra.out << ra.err;
  ASSERT_EQ(rb.status, 0) << rb.out << rb.err;
  const std::vector<std::string> files = files_under(a / "exp");
  ASSERT_EQ(files, files_under(b / "exp"));
  // Apart from times and memory (and the folder's path in the stderr notes), the same.
  const std::regex varying("\"(seconds|peak_memory_bytes)\": [0-9.]+|[0-9]+\\.[0-9]+ s|\t[0-9.]+\t[0-9-]+\n");
  // The folder's path is replaced by EXP before masking, so the paths in notes compare equal.
  auto steady = [&](const std::string& text, const std::string& root) {
    return std::regex_replace(replace_all(text, root, "EXP"), varying, "#");
  };
  for (const std::string& f : files) {
    const std::string x = read_file(a / "exp/" + f), y = read_file(b / "exp/" + f);
    const bool notes = f.size() > 4 && f.substr(f.size() - 4) == ".err";
    // Only these text files and the .err notes may differ in times, memory or paths; every other
    // file must match byte for byte.
    if (f == "summary.json" || f == "summary.txt" || f == "logs/steps.tsv" || notes)
      EXPECT_EQ(steady(x, a.path), steady(y, b.path)) << f;
    else
      EXPECT_TRUE(x == y) << f << " differs";
  }
  EXPECT_EQ(steady(ra.out, a.path), steady(rb.out, b.path));

  // Another seed on the same data grows other categories.
  TempDir c;
  // Reuses a's raw files through --raw with seed 6, so only the seed differs, and the first
  // members file must then differ.
  RunResult rc = run_program("run_experiment", c.path,
                             {"--raw", a / "exp/download", "--seed", "6", "--start", "grow", "--no-plots", "exp"});
  ASSERT_EQ(rc.status, 0) << rc.out << rc.err;
  const std::string members = "exp/drive_c/ratinglab/dataset/catbinweights1.dat";
  EXPECT_NE(read_file(a / members), read_file(c / members));
}

TEST(EndToEnd, PlotsAreMadeOrSkippedAndNeverFailTheRun) {
  SKIP_WITHOUT("make_dataset");
  // A stand-in python3 first on the PATH: it has numpy and matplotlib, has the plot
  // module or not, and draws or fails as told.
  TempDir bin;
  // The script: -c with find_spec reports the plot module found unless PLOT is missing; -m writes
  // its arguments and PYTHONPATH to $CALLS, then prints "boom" and fails unless PLOT is ok, or
  // else writes $3/plots/index.html, where $3 is the folder after "-m ratinglab.plot".
  write_file(bin / "python3",
             "#!/bin/sh\n"
             "case \"$1\" in\n"
             "  -c) case \"$2\" in *find_spec*) [ \"$PLOT\" != missing ]; exit $? ;; esac; exit 0 ;;\n"
             "  -m) echo \"$@ PYTHONPATH=$PYTHONPATH\" >\"$CALLS\"\n"
             "      [ \"$PLOT\" = ok ] || { echo boom >&2; exit 1; }\n"
             "      mkdir -p \"$3/plots\" && echo '<html>' >\"$3/plots/index.html\" ;;\n"
             "esac\n");
  // owner_all makes the script executable.
  std::filesystem::permissions(bin / "python3", std::filesystem::perms::owner_all);
  // The script's folder goes first on PATH, so its python3 is found before any other.
  const std::string path = bin.path + ":" + std::getenv("PATH");
  const std::string python_dir = std::string(RATINGLAB_SOURCE_DIR) + "/python";
  struct Case {
    std::string plot, line, err;
  };
  const std::vector<Case> cases = {
      {"ok", "plots: EXP/plots/index.html", ""},
      {"fails", "plots: failed", "the plots failed (python3 -m ratinglab.plot, exit status 1; see logs/plots.err)"},
      {"missing", "plots: skipped, python3 finds no ratinglab.plot (looked in " + python_dir + ")", ""},
  };
  for (const Case& c : cases) {
    TempDir t;
    RunResult r = run_program("run_experiment", t.path, {"--ratings", "20000", "--users", "300", t / "exp"},
                              {{"PATH", path}, {"PLOT", c.plot}, {"CALLS", t / "calls"}});
    EXPECT_EQ(r.status, 0) << c.plot << r.err;
    EXPECT_TRUE(file_exists(t / "exp/summary.json")) << c.plot;
    const std::vector<std::string> out = lines_of(r.out);
    // The expected line, with EXP replaced by this run's folder, must be a whole stdout line.
    EXPECT_NE(std::find(out.begin(), out.end(), replace_all(c.line, "EXP", t / "exp")), out.end()) << r.out;
    // An empty expected err matches any stderr.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // With the module missing, -m never runs and no calls file exists.
    if (c.plot == "missing") continue;
    // The call must start with the module, the folder and a PYTHONPATH that begins with the source
    // tree's python folder.
    EXPECT_EQ(read_file(t / "calls").rfind("-m ratinglab.plot " + t / "exp" + " PYTHONPATH=" + python_dir, 0), 0u)
        << read_file(t / "calls");
    if (c.plot == "fails") {
      // The module's stderr is kept in logs/plots.err.
      EXPECT_EQ(read_file(t / "exp/logs/plots.err"), "boom\n");
    }
  }
}

TEST(EndToEnd, MovieLensSliceImportedWithRandomStart) {
  // Beside the source tree, or where RATINGLAB_SHARED_DATA points (a checkout elsewhere).
  const char* shared = std::getenv("RATINGLAB_SHARED_DATA");
  const std::string ml = (shared && *shared ? std::string(shared)
                                            : std::string(RATINGLAB_SOURCE_DIR) + "/../shared/data") +
                         "/ml-latest-small";
  if (!file_exists(ml + "/ratings.csv")) GTEST_SKIP() << "no " << ml;
  SKIP_WITHOUT("import_ratings");
  TempDir t;
  // The ratings of the first 150 users (the file is ordered by user).
  std::istringstream in(read_file(ml + "/ratings.csv"));
  std::string line, slice;
  // The header line stays as the slice's first line.
  std::getline(in, line);
  slice = line + "\n";
  while (std::getline(in, line) && std::atoi(line.c_str()) <= 150) slice += line + "\n";
  write_file(t / "ratings.csv", slice);
  RunResult r = run_program("run_experiment", t.path,
                            {"--import", t / "ratings.csv", "--movies", ml + "/movies.csv",
                             "--means", "1", t / "exp"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The random start runs start_members in place of growing, and catbuild_1 follows the copy.
  check_experiment(t / "exp", r.out,
                   {"import_ratings", "pack_training", "movie_rmse", "prepare_inputs",
                    "start_members", "catbuild_4", "copy_members_2_to_1", "catbuild_1", "bin_test",
                    "predict_qualifying_prepare", "errreport", "errreport_b", "score_results"},
                   true);
}

TEST(EndToEnd, RemovedInputStopsTheRunAtTheStepThatNeedsIt) {
  SKIP_WITHOUT("make_dataset");
  TempDir t;
  RunResult g = run_program("make_dataset", t.path, {t / "raw", "--ratings", "20000", "--users", "300"});
  ASSERT_EQ(g.status, 0) << g.err;
  // The training file of the first probe movie goes: the packer reads the missing file
  // as empty, and the probe ratings of that movie are then not in the training set.
  const std::string probe = read_file(t / "raw/probe.txt");
  // atoi takes the leading number of probe.txt as the first probe movie.
  const int movie = std::atoi(probe.c_str());
  char name[64];
  // %07d pads to seven digits, so movie 42 gives mv_0000042.txt.
  std::snprintf(name, sizeof name, "/training_set/mv_%07d.txt", movie);
  ASSERT_TRUE(std::filesystem::remove(t / "raw" + name));

  RunResult r = run_program("run_experiment", t.path, {"--raw", t / "raw", t / "exp"});
  // run_experiment ends with status 1 when a step fails, and its message names the step's own
  // status 2 and the step's .err log.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("run_experiment: step prepare_inputs failed: prepare_inputs exited with status 2"),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("logs/04_prepare_inputs.err"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("prepare_inputs: ../download/probe.txt"), std::string::npos) << r.err;
  // No catbuild text in stdout shows that the run stopped at prepare_inputs.
  EXPECT_EQ(r.out.find("catbuild"), std::string::npos) << r.out;
  EXPECT_FALSE(file_exists(t / "exp/summary.txt"));
  // The raw folder is only linked, never written.
  EXPECT_FALSE(file_exists(t / "raw/data"));
  EXPECT_TRUE(std::filesystem::is_symlink(t / "exp/download"));
}
