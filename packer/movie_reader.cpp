#include "movie_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include "movie_file_name.h"
#include "paths.h"
#include "whole_file.h"

namespace rl {

namespace {

// How far ahead of the file being read the kernel is asked to start reading, so a
// training set that is not in the page cache streams from disk with several reads in
// flight.
constexpr int prefetch_distance = 16;

}  // namespace

MovieReader::MovieReader(std::string_view folder, int count)
    : movies_(static_cast<std::size_t>(count)) {
  paths_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) paths_.push_back(map_path(raw_file_name(folder, i + 1)));
  ahead_.start(count, [this](int64_t i) { read(static_cast<int>(i)); });
}

void MovieReader::prefetch(int i) const {
  if (i >= static_cast<int>(paths_.size())) return;
  int fd = ::open(paths_[static_cast<std::size_t>(i)].c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
  ::close(fd);
}

void MovieReader::read(int i) {
  if (i == 0)
    for (int j = 1; j < prefetch_distance; ++j) prefetch(j);
  prefetch(i + prefetch_distance);
  // A file that cannot be read counts as empty: the movie has no ratings.
  std::string raw = bytes(i);
  parse_ratings(raw, movies_[static_cast<std::size_t>(i)]);
}

MovieRatings& MovieReader::ratings(int i) {
  ahead_.wait(i);
  return movies_[static_cast<std::size_t>(i)];
}

std::string MovieReader::bytes(int i) const {
  std::string raw;
  read_whole_file(paths_[static_cast<std::size_t>(i)], raw);
  return raw;
}

void MovieReader::finish() {
  ahead_.finish();
  movies_.clear();
  movies_.shrink_to_fit();
}

}  // namespace rl
