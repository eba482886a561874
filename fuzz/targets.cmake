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
fuzz_target(neighbour_lists ratinglab_lib)

# prepare_inputs' reading of probe.txt, qualifying.txt and movie_titles.txt, compiled
# from its folder as it stands (the program has no library of its own).
if(NOT TARGET prepare_lists_code)
  set(prepare_dir ${PROJECT_SOURCE_DIR}/tools/prepare_inputs)
  add_library(prepare_lists_code STATIC ${prepare_dir}/read_lists.cpp
    ${prepare_dir}/lookups_ahead.cpp ${prepare_dir}/user_tables.cpp
    ${prepare_dir}/group_by_user.cpp ${prepare_dir}/read_training.cpp)
  target_include_directories(prepare_lists_code PUBLIC ${prepare_dir})
  target_link_libraries(prepare_lists_code PUBLIC ratinglab_rawtext)
endif()
fuzz_target(prepare_lists prepare_lists_code predict_queries)
