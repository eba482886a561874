// What the error reports do before they compute: their command line, inputs that are
// missing or empty, loaded-only inputs, and headers whose counts do not fit their file.
// Nothing is created or changed by a run that stops.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"

using ratinglab::folder_state;
using ratinglab::read_file;

namespace {

struct Input {
  const char* name;
  const char* writer;
  bool in_work;  // probe.dat lies in the working folder
};

const Input weights{"weights.dat", "catbuild_3 .. catbuild_7", false};
const Input weightsb{"weightsb.dat", "catbuild_1 or catbuild_2", false};
const Input shortids{"shortuserids2.dat", "prepare_inputs", false};
const Input probe{"probe.dat", "prepare_inputs", true};
const Input statistics{"statistics.dat", "prepare_inputs", false};

std::string path_of(const Fixture& f, const Input& in) {
  return in.in_work ? std::string("probe.dat") : f.at(in.name);
}
std::string file_of(const Fixture& f, const Input& in) {
  return in.in_work ? f.dir / "probe.dat" : f.at(in.name);
}

void put_int32(const std::string& file, std::size_t offset, int32_t value) {
  std::string bytes = read_file(file);
  std::string v;
  ratinglab::append_le<int32_t>(v, value);
  bytes.replace(offset, 4, v);
  ratinglab::write_file(file, bytes);
}

}  // namespace

TEST(Inputs, HelpVersionAndRefusedArguments) {
  for (const char* program : {"errreport", "errreport_b"}) {
    SCOPED_TRACE(program);
    Fixture f;
    f.write();
    const auto before = folder_state(f.dir.path);
    for (const char* help : {"--help", "-h"}) {
      auto r = f.run(program, {help});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out.rfind(std::string("Usage: ") + program + " [MODEL NAME]", 0), 0u) << r.out;
      EXPECT_NE(r.out.find(f.at("statistics.dat") + "   (C:\\ratinglab\\dataset\\statistics.dat)"
                                                    "\n      written by prepare_inputs"),
                std::string::npos) << r.out;
      EXPECT_NE(r.out.find("Loads without using them"), std::string::npos);
      EXPECT_NE(r.out.find(f.at("movieend.dat")), std::string::npos);
    }
    auto v = f.run(program, {"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind(std::string(program) + " (ratinglab) ", 0), 0u) << v.out;
    auto bad = f.run(program, {"weights", "-x"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, std::string(program) + ": unknown option \"-x\"; see " + program +
                           " --help\n");
    EXPECT_EQ(folder_state(f.dir.path), before);
  }
}

// A used input missing: errreport stops with status 2, errreport_b with its stop 1; one
// of length 0: status 2 (errreport_b's stop 2). The line names the file and its writer.
TEST(Inputs, MissingOrEmptyUsedInputs) {
  struct Program {
    const char* name;
    Input model;
    int missing_status;
  } programs[] = {{"errreport", weights, 2}, {"errreport_b", weightsb, 1}};
  for (const Program& p : programs)
    for (const Input& in : {p.model, shortids, probe, statistics})
      for (bool empty : {false, true}) {
        SCOPED_TRACE(std::string(p.name) + " " + in.name + (empty ? " empty" : " missing"));
        Fixture f;
        f.write();
        if (empty)
          ratinglab::write_file(file_of(f, in), "");
        else
          std::filesystem::remove(file_of(f, in));
        const auto before = folder_state(f.dir.path);
        auto r = f.run(p.name);
        EXPECT_EQ(r.status, empty ? 2 : p.missing_status) << r.err;
        EXPECT_NE(r.err.find(path_of(f, in)), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string("it is written by ") + in.writer), std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
        if (empty) {
          EXPECT_NE(r.err.find(path_of(f, in) + " is empty; it is written by " + in.writer),
                    std::string::npos) << r.err;
        }
        EXPECT_EQ(folder_state(f.dir.path), before);
      }
}

// movieend.dat is only loaded: missing, it gives one warning and the run is the same
// (errreport_b checks every open and stops with its stop 1 instead, see the stops).
TEST(Inputs, LoadedOnlyMovieEndMissing) {
  for (const char* program : {"errreport"}) {
    SCOPED_TRACE(program);
    Fixture f;
    f.write(480189);
    auto full = f.run(program);
    ASSERT_EQ(full.status, 0) << full.err;
    const std::string by_rating = read_file(f.at("errorbyrating.txt"));
    const std::string by_size = read_file(f.at("errorbysize.txt"));
    std::filesystem::remove(f.at("movieend.dat"));
    auto r = f.run(program);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, std::string(program) + ": " + f.at("movieend.dat") +
                         " is missing (it is written by prepare_inputs); going on without it\n");
    EXPECT_EQ(r.out, full.out);
    EXPECT_EQ(read_file(f.at("errorbyrating.txt")), by_rating);
    EXPECT_EQ(read_file(f.at("errorbysize.txt")), by_size);
    EXPECT_FALSE(ratinglab::file_exists(f.at("movieend.dat")));
  }
}

// Header counts of 0, -1, 2^31-1 and more than the file holds: the run stops before any
// table is sized from them, naming the file and the field, in little memory.
// errreport stops with status 2; errreport_b with its stops: 2 for a count that
// promises more than the file holds, 5 for a negative count or an empty probe list, 6
// for a length that fits the layout for no count.
TEST(Inputs, DamagedHeaders) {
  struct Case {
    const char* program;
    Input file;
    std::size_t offset;
    const char* field;
    int32_t value;
    int status;
  } cases[] = {
      {"errreport", weights, 0, "NCAT", 0, 2},
      {"errreport", weights, 0, "NCAT", -1, 2},
      {"errreport", weights, 0, "NCAT", 2147483647, 2},
      {"errreport", weights, 0, "NCAT", 3, 2},
      {"errreport", probe, 0, "PROBE_MOVIES", 0, 2},
      {"errreport", probe, 0, "PROBE_MOVIES", -1, 2},
      {"errreport", probe, 0, "PROBE_MOVIES", 2147483647, 2},
      {"errreport", probe, 0, "PROBE_MOVIES", 3, 2},
      {"errreport", probe, 4, "PROBE_COUNT", 0, 2},
      {"errreport", probe, 4, "PROBE_COUNT", -1, 2},
      {"errreport", probe, 4, "PROBE_COUNT", 2147483647, 2},
      {"errreport", probe, 4, "PROBE_COUNT", 6, 2},
      {"errreport_b", weightsb, 0, "NCAT", 0, 6},
      {"errreport_b", weightsb, 0, "NCAT", -1, 5},
      {"errreport_b", weightsb, 0, "NCAT", 2147483647, 2},
      {"errreport_b", weightsb, 0, "NCAT", 4, 2},
      {"errreport_b", probe, 0, "PROBE_MOVIES", 0, 6},
      {"errreport_b", probe, 0, "PROBE_MOVIES", -1, 5},
      {"errreport_b", probe, 0, "PROBE_MOVIES", 2147483647, 2},
      {"errreport_b", probe, 0, "PROBE_MOVIES", 3, 2},
      {"errreport_b", probe, 4, "PROBE_COUNT", 0, 6},
      {"errreport_b", probe, 4, "PROBE_COUNT", -1, 5},
      {"errreport_b", probe, 4, "PROBE_COUNT", 2147483647, 2},
      {"errreport_b", probe, 4, "PROBE_COUNT", 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.field + " " + std::to_string(c.value));
    Fixture f;
    f.write();
    put_int32(file_of(f, c.file), c.offset, c.value);
    const auto before = folder_state(f.dir.path);
    auto r = f.run(c.program);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.file.name), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.field), std::string::npos) << r.err;
    if (memory_measured) {
      EXPECT_LT(r.peak_kb, 100 * 1024);
    }
    EXPECT_EQ(folder_state(f.dir.path), before);
  }
}

// A model without categories (every prediction 4.0) and users without any category
// mean: errreport_b scores them all.
TEST(Inputs, ErrreportBWithoutCategories) {
  Fixture f;
  for (auto& row : f.ubin) row.assign(row.size(), 0);
  f.write();
  auto with_zero_rows = f.run("errreport_b");
  ASSERT_EQ(with_zero_rows.status, 0) << with_zero_rows.err;
  ratinglab::write_file(f.at("weightsb.dat"), std::string("\0\0\0\0", 4));
  auto r = f.run("errreport_b");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 4), " 0\r\n");
  EXPECT_EQ(r.out.substr(4), with_zero_rows.out.substr(4));
}
