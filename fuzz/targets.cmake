# The fuzz targets: fuzz/NAME.cpp with the libraries holding the reader it drives. The
# including folder defines fuzz_target(NAME LIBRARIES...): fuzz/ builds libFuzzer
# targets, tests/robustness replays the seeds and regression inputs through the same code.
fuzz_target(raw_ratings ratinglab_rawtext)
fuzz_target(import_ratings import_ratings_core)
fuzz_target(query_text predict_queries)
fuzz_target(userdata ratinglab_lib)
fuzz_target(probe ratinglab_lib)
fuzz_target(weights ratinglab_lib)
fuzz_target(weightsb errreport_core)
fuzz_target(bin_maps ratinglab_lib)
fuzz_target(member_file ratinglab_lib)
fuzz_target(errreport_probe errreport_core)
