// errreport_b's stops (one runtime error line, the error's number as exit status) and
// errreport's bad-input stops (exit status 2); neither writes a report file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fixture.h"

using ratinglab::file_exists;
using ratinglab::write_file;

namespace {

// One stop scenario: change edits the fixture's values before its files are written, after edits
// the files once written, and the run must end with status and with a last stderr line that holds
// message; name labels any failure through SCOPED_TRACE.
struct StopCase {
  const char* name;
  std::function<void(Fixture&)> change;  // applied to the fixture's values before writing
  std::function<void(Fixture&)> after;   // applied to the written files
  int status;
  std::string message;  // part of the last stderr line
};

// Hook for the side of a case that edits nothing; each case passes it as either change or after.
void no_change(Fixture&) {}

// Returns the last line without its newline; one trailing newline is dropped first, so "a\nb\n"
// gives "b" rather than an empty string, and text with no newline comes back whole.
std::string last_line(const std::string& err) {
  std::string s = err;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  auto p = s.rfind('\n');
  return p == std::string::npos ? s : s.substr(p + 1);
}

// Runs one case on a fresh Fixture, so no case sees another's edits; the order change, write,
// after matters because after works on files that write must already have made.
void check_stop(const std::string& program, const StopCase& c) {
  SCOPED_TRACE(c.name);
  Fixture f;
  c.change(f);
  f.write();
  c.after(f);
  auto r = f.run(program);
  EXPECT_EQ(r.status, c.status) << r.err;
  std::string last = last_line(r.err);
  // rfind with position 0 is a prefix test: the last line must start with the program name
  // followed by ": ".
  EXPECT_EQ(last.rfind(program + ": ", 0), 0u) << last;
  EXPECT_NE(last.find(c.message), std::string::npos) << last;
  // A stop must leave no report behind; errorbysize.txt is the file checked.
  EXPECT_FALSE(file_exists(f.at("errorbysize.txt")));
}

}  // namespace

// Each errreport_b stop exits with the number its message names: 1 for an unopenable file, 2 for a
// file shorter than a table needs, 5 for an index outside its table, 3 when a report cannot
// replace a folder, and 6 when the model length fits no user count.
TEST(Stops, ErrreportB) {
  const StopCase cases[] = {
      {"missing model", no_change,
       [](Fixture& f) { std::filesystem::remove(f.at("weightsb.dat")); }, 1,
       "runtime error 1 (a file could not be opened): cannot open "},
      {"model too short for NCAT", no_change,
       [](Fixture& f) { write_file(f.at("weightsb.dat"), std::string("\3\0", 2)); }, 2,
       "weightsb.dat: NCAT needs 4 bytes from offset 0, the file holds 2"},
      {"model fits no user count", no_change,
       [](Fixture& f) { write_file(f.at("weightsb.dat"), f.weightsb_bytes(5) + "x"); }, 6,
       "its 213335 bytes fit the weightsb.dat layout with NCAT 3 for no user count"},
      {"short id table cut short", no_change,
       [](Fixture& f) { std::filesystem::resize_file(f.at("shortuserids2.dat"), 1000); }, 2,
       "shortuserids2.dat: SHORTID needs 10597716 bytes from offset 0, the file holds 1000"},
      {"statistics cut short", no_change,
       [](Fixture& f) { std::filesystem::resize_file(f.at("statistics.dat"), 3912592); }, 2,
       "statistics.dat: MSTAT needs 71080 bytes from offset 3841516, the file holds 3912592"},
      {"missing movieend", no_change,
       [](Fixture& f) { std::filesystem::remove(f.at("movieend.dat")); }, 1, "movieend.dat"},
      {"negative probe count", no_change, [](Fixture& f) { f.write_probe(2, -5); }, 5,
       "runtime error 5 (an index outside its table): cannot size table PUSER as 1..-5"},
      {"raw id without a table entry", [](Fixture& f) { f.puser[2] = 0; }, no_change, 5,
       "SHORTID index 0 outside 1..2649429 (PUSER of probe entry 3)"},
      {"short index beyond the model's users", [](Fixture& f) { f.raw_ids = {10, 20, 30, 77, 50, 98, 97, 96, 40}; },
       no_change, 5, "UBIN index 9 outside 1..5 (short index of PUSER of probe entry 4)"},
      {"size class 0", [](Fixture& f) { f.usize[1] = 0; }, no_change, 5,
       "SIZE_N index 0 outside 1..17770 (USIZE of probe entry 2)"},
      {"rating 6", [](Fixture& f) { f.pstars[3] = 6; }, no_change, 5,
       "CONF index 6 outside 1..5 (PSTARS of probe entry 4)"},
      {"movie beyond the table", [](Fixture& f) { f.pmovie[1] = 17771; }, no_change, 5,
       "MOVSPREAD index 17771 outside 1..17770 (PMOVIE of probe entry 4)"},
      {"groups end before the list", [](Fixture& f) { f.pend[2] = 4; }, no_change, 5,
       "probe.dat: PEND at 2 holds 4, expected PROBE_COUNT (5)"},
      {"group ends run backwards", [](Fixture& f) { f.pend = {0, 4, 3, 5}; f.pmovie = {3, 8, 9, 0}; },
       no_change, 5, "probe.dat: PEND at 2 holds 3, below the end before it (4)"},
      {"negative first group end", [](Fixture& f) { f.pend = {0, -1, 5}; }, no_change, 5,
       "probe.dat: PEND at 1 holds -1, below the end before it (0)"},
      {"empty probe list",
       [](Fixture& f) { f.pend = {0}; f.pmovie = {0}; f.puser.clear(); f.pstars.clear(); },
       no_change, 5, "probe.dat: PROBE_COUNT holds 0, expected 1 or more"},
      {"report file cannot replace a folder", no_change,
       [](Fixture& f) { ratinglab::make_dirs(f.at("errorbyrating.txt")); }, 3,
       "cannot replace " },
  };
  // Every case goes through check_stop with its own Fixture.
  for (const auto& c : cases) check_stop("errreport_b", c);
}

// A header that asks for 2 GB of user ids in a small file is a short read before any
// table is sized. The allocation stop, under a 300 MB address-space limit, comes from a
// (sparse) model file whose length fits 22 million users.
TEST(Stops, ErrreportBAllocation) {
  Fixture f;
  f.write();
  // The header claims 2 movies and 500000000 entries: 16 + 8 * 2 + 5 * 500000000 = 2500000032
  // bytes, the size the message names, against the 57 bytes written, so the run stops on the short
  // read.
  f.write_probe(2, 500000000);
  auto s = f.run("errreport_b");
  EXPECT_EQ(s.status, 2) << s.err;
  EXPECT_NE(s.err.find("probe.dat: PROBE_MOVIES 2, PROBE_COUNT 500000000 give 2500000032 bytes, "
                       "the file holds 57"),
            std::string::npos)
      << s.err;
  // GTEST_SKIP returns from the whole test, so the address-space run below is skipped too.
  if (!memory_measured)
    GTEST_SKIP() << "the memory bound and the address-space limit below are not measured under "
                    "the address sanitizer (its shadow memory needs more than the limit)";
  // A peak under 100 MB shows that the stop came before any table of PROBE_COUNT entries was
  // sized.
  EXPECT_LT(s.peak_kb, 100 * 1024);

  // Writes the fixture's files again so probe.dat is valid and only the model's length drives the
  // next stop.
  f.write();
  const int64_t users = 22000000;
  std::string head = f.weightsb_bytes(0);
  write_file(f.at("weightsb.dat"), head);
  // The model keeps the header of a zero-user file and is lengthened by resize_file, not written,
  // by 18 bytes per user, which is the weightsb per-user length at NCAT 3 (6 * 3).
  std::filesystem::resize_file(f.at("weightsb.dat"), head.size() + 18 * users);
  std::string prog = ratinglab::program_path("errreport_b");
  // ulimit -v counts kilobytes, so the limit is about 300 MB; exec "$0" replaces the shell with
  // the program passed after the script, so the limit applies to it and its exit status comes back
  // unchanged.
  auto r = ratinglab::run_program("/bin/sh", f.dir.path,
                                  {"-c", "ulimit -v 300000 && exec \"$0\"", prog},
                                  {{"RATINGLAB_DRIVE_C", f.dir.path + "/drive_c"}});
  // The size in the message is 22000000 * 3 * 4 = 264000000 bytes.
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_NE(r.err.find("errreport_b: runtime error 4 (a table could not be allocated): "
                       "cannot allocate table USERSCORE as 1..22000000 x 1..3 (264000000 bytes)"),
            std::string::npos)
      << r.err;
}

// errreport stops on every bad input with status 2; each message names the file, the field and its
// 1-based position, so usize[0] is reported as "USIZE at 1".
TEST(Stops, ErrreportBadInput) {
  const StopCase cases[] = {
      {"size class 0", [](Fixture& f) { f.usize[0] = 0; }, no_change, 2,
       "statistics.dat: USIZE at 1 holds 0, expected 1..17770"},
      {"size class beyond 17770", [](Fixture& f) { f.usize[2] = 17771; }, no_change, 2,
       "USIZE at 3 holds 17771"},
      {"short index beyond the model's users", [](Fixture& f) { f.raw_ids.push_back(99); f.puser[1] = 99; },
       no_change, 2, "probe.dat: short index of PUSER at 2 holds 6, expected 1..5"},
      {"raw id 0", [](Fixture& f) { f.puser[4] = 0; }, no_change, 2, "PUSER at 5 holds 0"},
      {"rating 0", [](Fixture& f) { f.pstars[2] = 0; }, no_change, 2, "PSTARS at 3 holds 0, expected 1..5"},
      {"empty probe list",
       [](Fixture& f) { f.pend = {0}; f.pmovie = {0}; f.puser.clear(); f.pstars.clear(); },
       no_change, 2, "PROBE_COUNT at 1 holds 0"},
      {"groups not strictly increasing", [](Fixture& f) { f.pend = {0, 5, 5}; }, no_change, 2,
       "PEND at 2 holds 5"},
      {"model fits no user count", no_change,
       [](Fixture& f) { write_file(f.at("weights.dat"), f.weights_bytes(5) + "xy"); }, 2,
       "bytes fit the weights.dat layout with NCAT 2 for no user count"},
      {"model without categories", no_change,
       [](Fixture& f) { write_file(f.at("weights.dat"), std::string(4, '\0')); }, 2,
       "weights.dat: NCAT at 1 holds 0, expected 1 or more"},
      {"missing model (never created)", no_change,
       [](Fixture& f) { std::filesystem::remove(f.at("weights.dat")); }, 2,
       "weights.dat is missing; it is written by catbuild_3 .. catbuild_7"},
  };
  // Each case runs on its own Fixture against errreport.
  for (const auto& c : cases) check_stop("errreport", c);
}
