// prepare_inputs RAW_DIR: turns a raw dataset folder (training_set/mv_NNNNNNN.txt,
// probe.txt, qualifying.txt, movie_titles.txt) into the prepared files of the category
// chain. Every input is read and checked before the first output is staged, and the
// outputs replace the previous ones all together at the end.
#include <cstdio>

#include "dataset.h"
#include "fail.h"
#include "program.h"
#include "record_file.h"
#include "write_outputs.h"

namespace {

const char* const raw_writers = "make_dataset, import_ratings or the dataset's own download";

// Strips every trailing slash but keeps a lone "/": "data//" becomes "data", and "/" stays "/".
std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The raw folder as the help names it: the one on the command line, if any.
std::string raw_folder_named(int argc, char** argv) {
  // Takes the first argument that is neither empty nor starting with '-'. The help is built before
  // the words are checked, so this only names the folder for the printed paths, falling back to
  // the placeholder RAW_DIR.
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-' && argv[i][0] != '\0') return without_trailing_slash(argv[i]);
  return "RAW_DIR";
}

rl::Usage prepare_usage(const std::string& raw_dir) {
  namespace f = rl::files;
  rl::Usage u;
  u.name = "prepare_inputs";
  u.synopsis = "prepare_inputs RAW_DIR";
  u.purpose =
      "Turns a raw dataset folder into every prepared file the category chain, the bin\n"
      "test, the predictor and the error reports read, and links the working folder's\n"
      "\"dataset\" to the dataset folder for catbuild_1.";
  // Listing the inputs under the folder actually named lets the help show the real paths.
  for (const char* name : {"training_set/", "probe.txt", "qualifying.txt", "movie_titles.txt"})
    u.inputs.push_back({raw_dir + "/" + name, raw_writers, rl::Need::used});
  for (const rl::FileSpec* spec : {&f::userdata1, &f::shortuserids2, &f::statistics, &f::movieend,
                                   &f::movienames, &f::scores, &f::userids2, &f::qualifying,
                                   &f::probe, &f::predictdata})
    u.outputs.push_back(spec->path());
  u.outputs.push_back("dataset");
  u.notes =
      "The three lists must be there but may be empty. A movie file mv_NNNNNNN.txt of\n"
      "training_set/ that is missing or empty is a movie without training ratings;\n"
      "qualifying_answers.txt is not read. \"dataset\" is a symbolic link to the dataset\n"
      "folder, for catbuild_1; a real folder of that name gets copies of the dataset\n"
      "files instead, and a plain file of that name stops the run (3).";
  u.takes_words = true;
  u.key_wait = false;
  return u;
}

void print_summary(const PreparedSet& set) {
  int movies = 0;
  // A movie counts only when MSTAT, its number of training ratings, is positive.
  for (int m = 1; m <= rl::full_movies; ++m) movies += set.users.stats.MSTAT(m) > 0;
  std::printf("%d movies, %d users, %d ratings, %d probe ratings, %d qualifying queries\n", movies,
              set.users.ratings.NUSERS, set.training.NRATINGS, set.probe.PROBE_COUNT,
              static_cast<int>(set.queries.list.QUSER.count()));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words =
      rl::start_program(argc, argv, prepare_usage(raw_folder_named(argc, argv)));
  // Exactly one non-empty word is accepted; anything else stops the run through fail_input.
  if (words.size() != 1 || words[0].empty())
    rl::fail_input("usage: prepare_inputs RAW_DIR; see prepare_inputs --help");
  PreparedSet set;
  set.raw_dir = without_trailing_slash(words[0]);
  // Checked before any reading, so an entry that cannot be made is reported before the long reads.
  check_dataset_entry();

  // The order is needed: read_training fills the training table and SHORTID, build_user_tables
  // derives the per-user tables from them, and the probe and qualifying readers look their pairs
  // up in those tables.
  read_training(set.raw_dir, set.training, set.users.SHORTID);
  build_user_tables(set.raw_dir, set.training, set.users);
  read_probe(set.raw_dir, set.users, set.probe);
  read_qualifying(set.raw_dir, set.users, set.queries);
  read_titles(set.raw_dir, set.names);

  // write_outputs stages every file, and commit_outputs then replaces the earlier ones together,
  // so the summary prints only after a complete commit.
  write_outputs(set);
  rl::commit_outputs();
  print_summary(set);
  return 0;
}
