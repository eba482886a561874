// predict_qualifying and predict_qualifying_prepare run on small fixtures: the query
// list, "results.txt" byte for byte against a literal reference, the transcripts, and
// the inputs that must stop the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "test_support.h"

namespace {

using ratinglab::append_le;
using ratinglab::le_bytes;
using ratinglab::read_file;
using ratinglab::TempDir;
using ratinglab::write_file;

constexpr int32_t movies = 17770;
const std::string loads =
    "Prediction data has been loaded.\r\nMovie sizes have been loaded.\r\n"
    "Scores have been loaded.\r\nUser ids have been loaded.\r\n";

// The model and query list of one run, with (j, m), (u, j, b) and (u, j) laid out as
// the files hold them.
struct Model {
  int32_t N = 0, U = 0;
  std::vector<uint8_t> BINSCORE;    // N x 17770
  std::vector<uint16_t> BINRATING;  // U x N x 5
  std::vector<int32_t> CATERROR;    // U x N
  std::vector<int32_t> SHORTID;     // [1..], entry 0 unused; the file may be short
  std::vector<int32_t> QEND, QMOVIE, QUSER;  // QEND from 0, the others from 1 (entry 0 unused)

  void init(int32_t n, int32_t u) {
    N = n, U = u;
    BINSCORE.assign(static_cast<std::size_t>(N) * movies, 0);
    BINRATING.assign(static_cast<std::size_t>(U) * N * 5, 0);
    CATERROR.assign(static_cast<std::size_t>(U) * N, -1);
  }
  uint8_t& bin(int32_t j, int32_t m) { return BINSCORE[(j - 1) * movies + (m - 1)]; }
  uint16_t& rating(int32_t u, int32_t j, int32_t b) {
    return BINRATING[((u - 1) * N + (j - 1)) * 5 + (b - 1)];
  }
  int32_t& caterror(int32_t u, int32_t j) { return CATERROR[(u - 1) * N + (j - 1)]; }

  // The whole file: the predictor reads NCAT and the bins, and the user rows (which it
  // does not read) make the length one of the layout.
  std::string weights() const {
    std::string s;
    append_le<int32_t>(s, N);
    for (uint8_t b : BINSCORE) append_le<uint8_t>(s, b);
    s.append(static_cast<std::size_t>(4) * U * N, '\0');
    return s;
  }
  std::string swapn2() const {
    std::vector<uint16_t> binerror(BINRATING.size(), 7);
    return le_bytes(BINRATING) + le_bytes(binerror) + le_bytes(CATERROR);
  }
  std::string shortids() const {
    return le_bytes(std::vector<int32_t>(SHORTID.begin() + 1, SHORTID.end()));
  }
  std::string predictdata() const {
    return le_bytes(QEND) + le_bytes(std::vector<int32_t>(QMOVIE.begin() + 1, QMOVIE.end())) +
           le_bytes(std::vector<int32_t>(QUSER.begin() + 1, QUSER.end()));
  }

  // The prediction loop and the results file, step by step as described.
  std::string literal_results() {
    const int32_t M = static_cast<int32_t>(QEND.size()) - 1;
    const int32_t Q = static_cast<int32_t>(QUSER.size()) - 1;
    std::vector<int32_t> QPRED(Q + 1);
    int32_t k = 1, m = QMOVIE[1];
    for (int32_t q = 1; q <= Q; ++q) {
      int32_t u = SHORTID[QUSER[q]];
      float best = 4294967296.0f;
      int32_t bestj = 0, found = 0;
      for (int32_t j = 1; j <= N; ++j) {
        uint8_t b = bin(j, m);
        if (b == 0) continue;
        uint32_t e = static_cast<uint32_t>(caterror(u, j));
        if (e == 4294967295u) continue;
        if (static_cast<long double>(e) < best) best = static_cast<float>(e), bestj = j;
        found = found + 1;
      }
      QPRED[q] = found >= 1 ? rating(u, bestj, bin(bestj, m)) : 4;
      if (k <= M && QEND[k] == q) k = k + 1, m = QMOVIE[k];
    }
    std::string out = std::to_string(QMOVIE[1]) + ":\r\n";
    k = 1;
    for (int32_t q = 1; q <= Q; ++q) {
      if (k <= M && q - 1 == QEND[k]) k = k + 1, out += std::to_string(QMOVIE[k]) + ":\r\n";
      out += std::to_string(QPRED[q]) + ".00\r\n";
    }
    return out;
  }
};

struct Folder {
  TempDir dir;
  std::string dataset() const { return dir / "drive_c/ratinglab/dataset"; }
  Folder() {
    ratinglab::make_dirs(dataset());
    ratinglab::make_dirs(dir / "work");
    // Loaded only: there, so nothing is said about them. The prepare build's tests put
    // their own qualifying text.
    for (const char* name : {"movieend.dat", "scores.dat", "userids2.dat", "qualifying.txt"})
      put(name, "");
  }
  void put(const std::string& name, const std::string& bytes) const {
    write_file(dataset() + "/" + name, bytes);
  }
  void put_model(const Model& d) const {
    put("weights.dat", d.weights());
    put("swapn2.dat", d.swapn2());
    put("shortuserids2.dat", d.shortids());
  }
  std::string work(const std::string& name) const { return dir / ("work/" + name); }
  ratinglab::RunResult run(const std::string& program,
                           const std::vector<std::string>& args = {}) const {
    return ratinglab::run_program(program, dir / "work", args,
                                  {{"RATINGLAB_DRIVE_C", dir / "drive_c"}});
  }
};

std::string swapn2_line(const Folder& r, int64_t length, int32_t users, int32_t cats) {
  return "predict_qualifying_prepare: " + r.dataset() + "/swapn2.dat: length " +
         std::to_string(length) + " fits " + std::to_string(users) + " users of " +
         std::to_string(cats) + " categories; predicting for " + std::to_string(users) +
         " users\n";
}

// Three categories, two users. Movie 5 has no bin in category 1 and ties at 7 in
// categories 2 and 3 for user 1 (the lower one wins); movie 17 has bin 1 everywhere and
// user 2 has category 1 not usable and a CATERROR of 0 (valid, the best) in category 2.
Model example_model() {
  Model d;
  d.init(3, 2);
  d.bin(2, 5) = 2, d.bin(3, 5) = 4;
  d.bin(1, 17) = 1, d.bin(2, 17) = 1, d.bin(3, 17) = 1;
  d.caterror(1, 1) = 0, d.caterror(1, 2) = 7, d.caterror(1, 3) = 7;
  d.caterror(2, 1) = -1, d.caterror(2, 2) = 0, d.caterror(2, 3) = 5;
  d.rating(1, 2, 2) = 3, d.rating(1, 3, 4) = 5;
  d.rating(2, 1, 1) = 1, d.rating(2, 2, 1) = 2, d.rating(2, 3, 1) = 5;
  d.SHORTID.assign(200, 0);
  d.SHORTID[123] = 1, d.SHORTID[42] = 2;
  return d;
}

TEST(PredictPrepare, FourLineExample) {
  for (const char* eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF only");
    Model d = example_model();
    Folder r;
    r.put_model(d);
    std::string e = eol;
    r.put("qualifying.txt", "5:" + e + "123,x" + e + "17:" + e + "42,y" + e);
    auto res = r.run("predict_qualifying_prepare");
    ASSERT_EQ(res.status, 0) << res.err;
    EXPECT_EQ(res.out, " 1\r\n 2\r\n 1   \r\n 2   \r\n" + loads);
    EXPECT_EQ(res.err, swapn2_line(r, 2 * 3 * 24, 2, 3));
    EXPECT_EQ(read_file(r.work("predictdata.dat")),
              le_bytes<int32_t>({0, 1, 2}) + le_bytes<int32_t>({5, 17, 0}) +
                  le_bytes<int32_t>({123, 42}));
    EXPECT_EQ(read_file(r.work("results.txt")), "5:\r\n3.00\r\n17:\r\n2.00\r\n");
  }
}

TEST(PredictPrepare, QueryTextShapes) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<int32_t> qend, qmovie, quser;
    std::string results;
  } cases[] = {
      {"fields after the user id are never read", "5:\r\n123,2005-09-06 x\r\n", {0, 1},
       {5, 0}, {123}, "5:\r\n3.00\r\n"},
      {"last query without its line end is lost", "5:\r\n123,x\r\n42,y", {0, 1}, {5, 0}, {123},
       "5:\r\n3.00\r\n"},
      {"last movie line without its line end", "5:\r\n123,x\r\n17:", {0, 1, 1}, {5, 17, 0},
       {123}, "5:\r\n3.00\r\n"},
      {"mixed line ends", "5:\n123,x\r\n17:\r\n42,y\n", {0, 1, 2}, {5, 17, 0}, {123, 42},
       "5:\r\n3.00\r\n17:\r\n2.00\r\n"},
      // A movie without queries gets its header at once and the queries after it keep
      // the movie before it, as the list has always been read.
      {"movie without queries", "17:\r\n5:\r\n123,x\r\n", {0, 0, 1}, {17, 5, 0}, {123},
       "17:\r\n5:\r\n1.00\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model d = example_model();
    d.rating(1, 1, 1) = 1;  // user 1, movie 17: category 1 (CATERROR 0) predicts 1
    Folder r;
    r.put_model(d);
    r.put("qualifying.txt", c.text);
    auto res = r.run("predict_qualifying_prepare");
    ASSERT_EQ(res.status, 0) << res.err;
    EXPECT_EQ(read_file(r.work("predictdata.dat")),
              le_bytes(c.qend) + le_bytes(c.qmovie) + le_bytes(c.quser));
    EXPECT_EQ(read_file(r.work("results.txt")), c.results);
    std::string progress;
    for (std::size_t k = 1; k < c.qend.size(); ++k) progress.append(" ").append(std::to_string(k)).append("\r\n");
    for (std::size_t k = 1; k < c.qend.size(); ++k) progress.append(" ").append(std::to_string(k)).append("   \r\n");
    EXPECT_EQ(res.out, progress + loads);
  }
}

TEST(PredictPrepare, MissingBinMapsStop) {
  // No "swapn2.dat" while weights.dat has categories: the maps are an input the
  // predictions are made from, so the run stops and writes nothing.
  Model d = example_model();
  Folder r;
  r.put("weights.dat", d.weights());
  r.put("shortuserids2.dat", d.shortids());
  r.put("qualifying.txt", "5:\r\n123,x\r\n9:\r\n123,x\r\n");
  auto res = r.run("predict_qualifying_prepare");
  EXPECT_EQ(res.status, 2);
  EXPECT_EQ(res.err, "predict_qualifying_prepare: " + r.dataset() +
                         "/swapn2.dat is missing; it is written by bin_test\n");
  EXPECT_FALSE(ratinglab::file_exists(r.work("results.txt")));
  EXPECT_FALSE(ratinglab::file_exists(r.work("predictdata.dat")));
}

TEST(PredictPrepare, FullSizeBinMapsNeedNoNotice) {
  Model d;
  d.init(1, 480189);
  d.bin(1, 5) = 3;
  d.rating(480189, 1, 3) = 2;
  d.caterror(480189, 1) = 12;
  d.SHORTID.assign(50, 0);
  d.SHORTID[7] = 480189;
  Folder r;
  r.put_model(d);
  r.put("qualifying.txt", "5:\r\n7,x\r\n");
  auto res = r.run("predict_qualifying_prepare");
  ASSERT_EQ(res.status, 0) << res.err;
  EXPECT_EQ(res.err, "");
  EXPECT_EQ(read_file(r.work("results.txt")), "5:\r\n2.00\r\n");
}

TEST(PredictPrepare, BadInputStopsBeforeResults) {
  struct Case {
    const char* what;
    std::string text;
    int32_t short_of_123;
    std::string swapn2_tail;  // bytes added to the bin maps
    uint8_t bin;              // bin of movie 5 in category 3
    const char* needle;
  } cases[] = {
      {"raw user id 0", "5:\r\nx,1\r\n", 1, "", 4, "user 0"},
      {"raw user id past 2649429", "5:\r\n2649430,1\r\n", 1, "", 4, "2649430"},
      {"movie 0", "abc:\r\n123,1\r\n", 1, "", 4, "movie 0"},
      {"movie past 17770", "17771:\r\n123,1\r\n", 1, "", 4, "17771"},
      {"short index 0", "5:\r\n123,1\r\n", 0, "", 4, "SHORTID at 123"},
      {"short index past the users", "5:\r\n123,1\r\n", 3, "", 4, "expected 1..2"},
      {"bin maps of no user count", "5:\r\n123,1\r\n", 1, "x", 4, "fits no user count"},
      {"bin 6", "5:\r\n123,1\r\n", 1, "", 6, "BINSCORE"},
      {"empty text", "", 1, "", 4, "qualifying.txt is empty; it is written by prepare_inputs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model d = example_model();
    d.SHORTID[123] = c.short_of_123;
    d.bin(3, 5) = c.bin;
    Folder r;
    r.put_model(d);
    r.put("swapn2.dat", d.swapn2() + c.swapn2_tail);
    r.put("qualifying.txt", c.text);
    // The query list of an earlier run stays as it was: every query is checked before
    // the new list is saved.
    write_file(r.work("predictdata.dat"), "earlier list");
    const auto before = ratinglab::folder_state(r.dir.path);
    auto res = r.run("predict_qualifying_prepare");
    EXPECT_EQ(res.status, 2);
    EXPECT_NE(res.err.find(c.needle), std::string::npos) << res.err;
    EXPECT_EQ(ratinglab::folder_state(r.dir.path), before);
    EXPECT_EQ(read_file(r.work("predictdata.dat")), "earlier list");
  }
}

TEST(PredictDelivered, MissingQueryListStops) {
  Folder r;
  r.put_model(example_model());
  auto res = r.run("predict_qualifying");
  EXPECT_EQ(res.status, 2);
  EXPECT_EQ(res.err, "predict_qualifying: predictdata.dat is missing; it is written by "
                     "prepare_inputs or predict_qualifying_prepare\n");
  EXPECT_FALSE(ratinglab::file_exists(r.work("results.txt")));
}

TEST(PredictDelivered, FullQueryListAgainstLiteral) {
  std::mt19937 rng(99);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Model d;
  d.init(4, 300);
  for (auto& b : d.BINSCORE) b = pick(0, 2) == 0 ? 0 : pick(1, 5);
  for (auto& v : d.BINRATING) v = static_cast<uint16_t>(pick(1, 5));
  for (auto& e : d.CATERROR) e = pick(0, 4) == 0 ? -1 : pick(0, 3) == 0 ? 4 : pick(0, 16001);
  d.SHORTID.assign(1001, 0);
  for (int raw = 1; raw <= 1000; ++raw) d.SHORTID[raw] = pick(1, 300);
  // 17470 movies (ids ascending with gaps), 2817131 queries spread over them.
  const int32_t M = 17470, Q = 2817131;
  d.QEND.assign(M + 1, 0);
  d.QMOVIE.assign(M + 2, 0);
  d.QUSER.assign(Q + 1, 0);
  for (int32_t k = 1; k <= M; ++k) {
    d.QMOVIE[k] = k + (k * 300) / M;
    d.QEND[k] = static_cast<int32_t>(static_cast<int64_t>(Q) * k / M);
  }
  for (int32_t q = 1; q <= Q; ++q) d.QUSER[q] = pick(1, 1000);
  Folder r;
  r.put_model(d);
  write_file(r.work("predictdata.dat"), d.predictdata());
  // The delivered build only loads the qualifying text: missing, it is one warning.
  std::filesystem::remove(r.dataset() + "/qualifying.txt");
  auto res = r.run("predict_qualifying");
  ASSERT_EQ(res.status, 0) << res.err;
  EXPECT_EQ(res.err, "predict_qualifying: " + r.dataset() +
                         "/qualifying.txt is missing (it is written by prepare_inputs); going "
                         "on without it\n" +
                         "predict_qualifying: " + r.dataset() +
                         "/swapn2.dat: length 28800 fits 300 users of 4 categories; "
                         "predicting for 300 users\n");
  std::string progress;
  for (int32_t q = 10000; q <= Q; q += 10000) progress.append(" ").append(std::to_string(q)).append("\r\n");
  EXPECT_EQ(res.out, loads + progress);
  EXPECT_TRUE(read_file(r.work("results.txt")) == d.literal_results());
  EXPECT_EQ(read_file(r.work("results.txt")).substr(0, 3), "1:\r");
}

// Both builds before they compute: the command line, used inputs missing or empty,
// loaded-only inputs missing, files whose length does not fit their layout, and a model
// without categories.

void put_int32(const std::string& file, std::size_t offset, int32_t value) {
  std::string bytes = read_file(file);
  std::string v;
  append_le<int32_t>(v, value);
  bytes.replace(offset, 4, v);
  write_file(file, bytes);
}

// A folder ready for a run of either build whose stop comes before the query list is
// read whole (the delivered build's list is a stand-in here).
void ready(const Folder& r) {
  r.put_model(example_model());
  r.put("qualifying.txt", "5:\r\n123,x\r\n17:\r\n42,y\r\n");
  write_file(r.work("predictdata.dat"), "stand-in");
  write_file(r.work("results.txt"), "earlier results");
}

TEST(PredictInputs, HelpVersionAndRefusals) {
  for (const char* program : {"predict_qualifying", "predict_qualifying_prepare"}) {
    SCOPED_TRACE(program);
    Folder r;
    ready(r);
    const auto before = ratinglab::folder_state(r.dir.path);
    auto h = r.run(program, {"-h"});
    EXPECT_EQ(h.status, 0);
    const std::string qualifying = r.dataset() + "/qualifying.txt";
    const std::size_t loads = h.out.find("Loads without using them");
    ASSERT_NE(loads, std::string::npos) << h.out;
    // The delivered build only loads the qualifying text; the prepare build reads it.
    EXPECT_EQ(h.out.find(qualifying) > loads, std::string(program) == "predict_qualifying");
    EXPECT_NE(h.out.find("written by bin_test"), std::string::npos);
    auto v = r.run(program, {"--version"});
    EXPECT_EQ(v.out.rfind(std::string(program) + " (ratinglab) ", 0), 0u);
    auto x = r.run(program, {"--count"});
    EXPECT_EQ(x.status, 2);
    EXPECT_EQ(x.err, std::string(program) + ": " + program + " takes no arguments; got \"--count\"; see " +
                         program + " --help\n");
    EXPECT_EQ(ratinglab::folder_state(r.dir.path), before);
  }
}

TEST(PredictInputs, MissingOrEmptyUsedInputs) {
  struct Case {
    const char* program;
    const char* name;
    bool in_work;
    const char* writer;
  } cases[] = {
      {"predict_qualifying", "weights.dat", false, "catbuild_3 .. catbuild_7"},
      {"predict_qualifying", "swapn2.dat", false, "bin_test"},
      {"predict_qualifying", "predictdata.dat", true,
       "prepare_inputs or predict_qualifying_prepare"},
      {"predict_qualifying", "shortuserids2.dat", false, "prepare_inputs"},
      {"predict_qualifying_prepare", "weights.dat", false, "catbuild_3 .. catbuild_7"},
      {"predict_qualifying_prepare", "qualifying.txt", false, "prepare_inputs"},
      {"predict_qualifying_prepare", "swapn2.dat", false, "bin_test"},
      {"predict_qualifying_prepare", "shortuserids2.dat", false, "prepare_inputs"},
  };
  for (const Case& c : cases)
    for (bool empty : {false, true}) {
      SCOPED_TRACE(std::string(c.program) + " " + c.name + (empty ? " empty" : " missing"));
      Folder r;
      ready(r);
      const std::string file = c.in_work ? r.work(c.name) : r.dataset() + "/" + c.name;
      if (empty)
        write_file(file, "");
      else
        std::filesystem::remove(file);
      const auto before = ratinglab::folder_state(r.dir.path);
      auto res = r.run(c.program);
      EXPECT_EQ(res.status, 2);
      EXPECT_EQ(res.err, std::string(c.program) + ": " + (c.in_work ? c.name : file) +
                             (empty ? " is empty" : " is missing") + "; it is written by " +
                             c.writer + "\n");
      EXPECT_EQ(res.out, "");
      EXPECT_EQ(ratinglab::folder_state(r.dir.path), before);
    }
}

TEST(PredictInputs, LoadedOnlyInputsMissing) {
  Folder with, without;
  ready(with);
  ready(without);
  auto a = with.run("predict_qualifying_prepare");
  ASSERT_EQ(a.status, 0) << a.err;
  std::string warnings;
  for (const char* name : {"movieend.dat", "scores.dat", "userids2.dat"}) {
    std::filesystem::remove(without.dataset() + "/" + name);
    warnings += "predict_qualifying_prepare: " + without.dataset() + "/" + name +
                " is missing (it is written by prepare_inputs); going on without it\n";
  }
  auto b = without.run("predict_qualifying_prepare");
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.err, warnings + swapn2_line(without, 2 * 3 * 24, 2, 3));
  EXPECT_EQ(a.err, swapn2_line(with, 2 * 3 * 24, 2, 3));
  EXPECT_EQ(b.out, a.out);
  EXPECT_EQ(read_file(without.work("results.txt")), read_file(with.work("results.txt")));
  EXPECT_EQ(read_file(without.work("predictdata.dat")), read_file(with.work("predictdata.dat")));
  for (const char* name : {"movieend.dat", "scores.dat", "userids2.dat"})
    EXPECT_FALSE(ratinglab::file_exists(without.dataset() + "/" + name));
}

// Counts that do not fit their file: weights.dat's NCAT (0, -1, 2^31-1, more than the
// file holds), "swapn2.dat" and "predictdata.dat" of lengths that fit no count. The run
// stops before sizing anything from them, names the file and what does not fit, and
// leaves every file as it was.
TEST(PredictInputs, DamagedLengths) {
  struct Case {
    const char* program;
    const char* what;
    std::function<void(const Folder&)> damage;
    const char* file;
    const char* field;
  } cases[] = {
      {"predict_qualifying_prepare", "NCAT 0",
       [](const Folder& r) { put_int32(r.dataset() + "/weights.dat", 0, 0); }, "weights.dat", "NCAT 0"},
      {"predict_qualifying_prepare", "NCAT -1",
       [](const Folder& r) { put_int32(r.dataset() + "/weights.dat", 0, -1); }, "weights.dat", "NCAT"},
      {"predict_qualifying_prepare", "NCAT 2^31-1",
       [](const Folder& r) { put_int32(r.dataset() + "/weights.dat", 0, 2147483647); },
       "weights.dat", "NCAT 2147483647"},
      {"predict_qualifying", "NCAT beyond the file",
       [](const Folder& r) { put_int32(r.dataset() + "/weights.dat", 0, 4); }, "weights.dat", "NCAT 4"},
      {"predict_qualifying_prepare", "bin maps one byte short",
       [](const Folder& r) { r.put("swapn2.dat", example_model().swapn2().substr(1)); },
       "swapn2.dat", "length 143"},
      {"predict_qualifying", "query list one byte short",
       [](const Folder& r) { write_file(r.work("predictdata.dat"), std::string(11408291, '\0')); },
       "predictdata.dat", "Q 2817131 queries"},
      {"predict_qualifying", "query list one byte long",
       [](const Folder& r) { write_file(r.work("predictdata.dat"), std::string(11408293, '\0')); },
       "predictdata.dat", "the file holds 11408293"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder r;
    ready(r);
    c.damage(r);
    const auto before = ratinglab::folder_state(r.dir.path);
    auto res = r.run(c.program);
    EXPECT_EQ(res.status, 2);
    // The last line (after the note on the bin maps' user count, when they were read).
    const std::string last = res.err.substr(res.err.rfind('\n', res.err.size() - 2) + 1);
    EXPECT_NE(last.find(std::string(c.file) + ": "), std::string::npos) << res.err;
    EXPECT_NE(last.find(c.field), std::string::npos) << res.err;
    EXPECT_LT(res.peak_kb, 100 * 1024);
    EXPECT_EQ(ratinglab::folder_state(r.dir.path), before);
  }
}

// A model without categories: no category qualifies and every prediction is 4; the bin
// maps are empty (as bin_test writes them) or absent.
TEST(PredictInputs, NoCategories) {
  for (bool maps : {true, false}) {
    SCOPED_TRACE(maps ? "empty bin maps" : "no bin maps");
    Folder r;
    ready(r);
    Model d = example_model();
    d.init(0, 2);
    r.put("weights.dat", d.weights());
    if (maps)
      r.put("swapn2.dat", "");
    else
      std::filesystem::remove(r.dataset() + "/swapn2.dat");
    auto res = r.run("predict_qualifying_prepare");
    ASSERT_EQ(res.status, 0) << res.err;
    EXPECT_EQ(res.err, "");
    EXPECT_EQ(read_file(r.work("results.txt")), "5:\r\n4.00\r\n17:\r\n4.00\r\n");
  }
}

}  // namespace
