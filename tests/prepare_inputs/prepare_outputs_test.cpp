// prepare_inputs' outputs are one set: a disk that fills up part way leaves every file
// of the earlier run, the dataset link included, and no temporary; and the help is
// answered without taking its option for the raw folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "prepare_support.h"
#include "small_disk.h"

using namespace ratinglab;
using prep::movie_file_name;

namespace {

prep::RawSet small_set() {
  return {
      {movie_file_name(1), "1:\n7,3,2005-01-02\n30,4,2001-05-05\n"},
      {movie_file_name(2), "2:\n30,2,2003-03-03\n"},
      {"probe.txt", "1:\n7\n"},
      {"qualifying.txt", "2:\n7,2005-01-01\n"},
      {"movie_titles.txt", "1,2003,Alpha\n2,NULL,Beta\n"},
  };
}

// 12000 users rate movie 1; 10000 of them are probe ratings and 10000 queries of movie 2,
// so probe.dat (50 KB) and predictdata.dat (40 KB) are the last files and the largest
// of the working folder.
prep::RawSet larger_set() {
  std::string movie = "1:\n", probe = "1:\n", queries = "2:\n";
  for (int u = 1; u <= 12000; ++u) {
    movie += std::to_string(u) + "," + std::to_string(1 + u % 5) + ",2004-05-06\n";
    if (u <= 10000) {
      probe += std::to_string(u) + "\n";
      queries += std::to_string(u) + ",2005-01-01\n";
    }
  }
  return {{movie_file_name(1), movie},
          {"probe.txt", probe},
          {"qualifying.txt", queries},
          {"movie_titles.txt", "1,1999,Gamma\n"}};
}

std::string link_of(const std::string& path) {
  std::error_code ec;
  return std::filesystem::read_symlink(path, ec).string();
}

}  // namespace

TEST(PrepareInputs, FullDiskLeavesTheEarlierSetWhole) {
  struct Place {
    const char* name;
    std::string (prep::Tree::*folder)() const;
    int64_t bytes;  // the earlier set fits, the new one beside it does not
  };
  // The dataset folder fills up at its second file (shortuserids2.dat, 10.6 MB beside
  // the earlier 14.7 MB); the working folder at the very last file, predictdata.dat.
  const Place places[] = {{"dataset folder", &prep::Tree::drive_c, 20 << 20},
                          {"working folder", &prep::Tree::work, 64 << 10}};
  for (SmallDisk::Kind kind : SmallDisk::kinds())
    for (const Place& place : places) {
      SCOPED_TRACE(std::string(SmallDisk::name(kind)) + " on the " + place.name);
      prep::Tree t;
      SmallDisk disk((t.*place.folder)(), place.bytes, kind);
      prep::write_raw(t.raw(), small_set());
      RunResult first = prep::run_prepare(t, disk.env());
      ASSERT_EQ(first.status, 0) << first.err;
      const auto before = prep::prepared_files(t);
      const std::string link = link_of(t.work() + "/dataset");
      const auto work = list_folder(t.work());
      const auto dataset = list_folder(t.dataset(""));

      std::filesystem::remove_all(t.raw());
      prep::write_raw(t.raw(), larger_set());
      RunResult r = prep::run_prepare(t, disk.env());
      EXPECT_EQ(r.status, 3);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(prep::count_lines(r.err), 1) << r.err;
      EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
      EXPECT_TRUE(prep::prepared_files(t) == before);
      EXPECT_EQ(link_of(t.work() + "/dataset"), link);
      EXPECT_EQ(list_folder(t.work()), work);
      EXPECT_EQ(list_folder(t.dataset("")), dataset);
      EXPECT_EQ(temporaries_under(t.root.path), std::vector<std::string>{});
    }
}

TEST(PrepareInputs, HelpOpensNoFolderOfThatName) {
  // A raw set that would prepare, in a folder named "--help".
  prep::Tree t;
  prep::write_raw(t.work() + "/--help", small_set());
  for (const char* option : {"--help", "-h"}) {
    RunResult r = run_program("prepare_inputs", t.work(), {option}, {{"RATINGLAB_DRIVE_C", t.drive_c()}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: prepare_inputs RAW_DIR\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("written by make_dataset, import_ratings"), std::string::npos);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(list_folder(t.work()), std::vector<std::string>{"--help"});
    EXPECT_EQ(list_folder(t.drive_c()), std::vector<std::string>{});
  }
}
