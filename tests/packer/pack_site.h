// A working folder for pack_training: "work/" with "data/", and the raw movie files in
// "download/training_set/" ("../download/training_set/" as the program names it).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

// Test fixture that builds the folder layout under a temporary root; with_data false leaves out
// work/data so a run can be made to fail at its first save.
struct Site {
  ratinglab::TempDir root;
  Site(bool with_data = true) {
    ratinglab::make_dirs(root / "download/training_set");
    ratinglab::make_dirs(root / "work");
    if (with_data) ratinglab::make_dirs(root / "work/data");
  }
  void raw(int movie, const std::string& bytes) {
    char name[32];
    // The movie number is padded to seven digits, e.g. 2 gives mv_0000002.txt.
    std::snprintf(name, sizeof name, "mv_%07d.txt", movie);
    ratinglab::write_file(root / ("download/training_set/" + std::string(name)), bytes);
  }
  std::string work() const { return root / "work"; }
  // Runs with work/ as the current folder, so the program's ../download/training_set/ resolves to
  // the folder made above.
  ratinglab::RunResult run() { return ratinglab::run_program("pack_training", work()); }
  std::string table(const char* name) { return ratinglab::read_file(root / ("work/data/" + std::string(name))); }
  std::string trace() { return ratinglab::read_file(root / "work/testresults_training.txt"); }
  // Lists the names directly inside work/data, which tests use to see that no table was written.
  std::vector<std::string> data_files() {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(root / "work/data"))
      names.push_back(e.path().filename().string());
    return names;
  }
};
