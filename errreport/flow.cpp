/*
 * Drives one run of either error report from start to finish. It builds the usage from the traits,
 * takes the command words, checks the inputs, loads the model and the shared inputs, and checks
 * the probe values. It then starts the accumulators, scores the probe list, writes and commits the
 * two report files, and prints the console summary. The traits pick the checked or unchecked
 * routine at the input check and the probe check. The model layout picks the purpose text and the
 * writer named for the model file.
 */
#include "flow.h"

#include "checked_io.h"
#include "console.h"
#include "files/category_models.h"
#include "files/prepared_inputs.h"
#include "load.h"
#include "paths.h"
#include "print.h"
#include "record_file.h"
#include "report.h"
#include "score.h"

namespace er {

namespace {

// Help text added only for the checked program, listing each runtime error status it can exit
// with.
const char* checked_notes =
    "errreport_b checks every file operation, allocation and table index and stops at the\n"
    "first failure with \"runtime error N\" and exit status N: 1 an input cannot be opened\n"
    "(missing), 2 a read comes up short (an empty or cut file, a header that promises more\n"
    "than the file holds), 3 a write or close failed, 4 a table cannot be allocated, 5 an\n"
    "index outside its table (a raw id without a short index, a rating outside 1..5, movie\n"
    "groups whose ends decrease or do not end at PROBE_COUNT, an empty probe list), 6 a\n"
    "file's length fits its layout for no count.";

}  // namespace

std::string model_name(const std::vector<std::string>& words, const char* default_name) {
  std::string name;
  // Words {"my", "model"} give "my model"; no words give the default name.
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) name += ' ';
    name += words[i];
  }
  return name.empty() ? default_name : name;
}

rl::Usage report_usage(const ReportTraits& traits, const std::string& model_path) {
  const bool weights = traits.layout == rl::ModelLayout::weights;
  rl::Usage u;
  u.name = traits.name;
  u.synopsis = std::string(traits.name) + " [MODEL NAME]";
  u.purpose = weights
      ? "Scores a category model of the weights.dat layout against the probe ratings (the\n"
        "prediction is 1.0 for every user with a first category score) and tabulates the\n"
        "errors by predicted rating and by user size class."
      : "Scores a category model of the weightsb.dat layout against the probe ratings (a\n"
        "kernel-weighted average of the user's category means for the movie) and tabulates\n"
        "the errors by predicted rating and by user size class.";
  u.inputs = {
      {model_path, weights ? rl::files::weights.writer : rl::files::weightsb.writer,
       rl::Need::used},
      rl::files::shortuserids2.input(),
      rl::files::probe.input(),
      rl::files::statistics.input(),
      rl::files::movieend.input(rl::Need::loaded_only),
  };
  u.outputs = {std::string(rl::dataset_folder) + "errorbyrating.txt",
               std::string(rl::dataset_folder) + "errorbysize.txt"};
  u.notes = std::string("MODEL NAME: the words after the program name, joined by single blanks,\n"
                        "name the model file C:\\ratinglab\\dataset\\NAME.dat (default ") +
            traits.default_model + "); a word that begins with \"-\" is refused.";
  if (traits.checked) u.notes += std::string("\n") + checked_notes;
  u.takes_words = true;
  return u;
}

int run_error_report(const ReportTraits& traits, int argc, char** argv) {
  // The usage is built twice: first with the default model path for --help and the word parsing,
  // then with the path the words name, so the input check tests the file that will actually be
  // read.
  const std::string default_path = rl::dataset_folder + std::string(traits.default_model) + ".dat";
  const std::vector<std::string> words =
      rl::start_program(argc, argv, report_usage(traits, default_path));
  const std::string model_path =
      rl::dataset_folder + model_name(words, traits.default_model) + ".dat";
  const rl::Usage usage = report_usage(traits, model_path);
  if (traits.checked)
    check_inputs_checked(usage);
  else
    rl::check_inputs(usage);

  rl::console_clear();
  // The three remaining parts start empty and are filled by loading and by start_accumulators.
  Run run{traits, {}, {}, {}};
  load_model(run, model_path);
  load_shared_inputs(run);
  // Every value the scoring indexes by is checked here, before anything is written.
  if (traits.checked)
    check_probe_groups(run);
  else
    check_probe_values(run);
  rl::text_item(rl::console_slot, "Movie sizes have been loaded.", rl::line_end);
  rl::text_item(rl::console_slot, "Verification values have been loaded.", rl::line_end);
  // The accumulators start only after every check has passed, so a stop leaves no report file half
  // written.
  start_accumulators(run);
  score_probe(run);
  write_report_files(run);
  // The outputs are committed before the console summary, which reads only the accumulators and
  // the probe list.
  rl::commit_outputs();
  write_console_summary(run);
  rl::wait_for_key();
  return 0;
}

}  // namespace er
