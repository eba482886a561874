// Writing the raw layout: training_set/mv_NNNNNNN.txt for movies 1..M, probe.txt,
// qualifying.txt, qualifying_answers.txt and movie_titles.txt, all with LF line ends,
// movies ascending and users ascending within a movie.
#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "day_number.h"
#include "fail.h"
#include "import.h"
#include "movie_file_name.h"
#include "record_file.h"
#include "dataset.h"

namespace {

void write_text(const std::string& path, const std::string& text) {
  rl::open_file(path, rl::output_mode, 1);
  rl::put_bytes(1, 0, text.data(), text.size());
  rl::close_file(1);
}

// rl::raw_file_name builds the name of movie m under training_set.
std::string movie_file(const std::string& dir, int64_t m) {
  return rl::raw_file_name(dir + "/training_set/", static_cast<int>(m));
}

// The movie files, collecting the probe, qualifying and answer lines on the way.
void write_movies(const std::string& dir, const Import& im, std::string& probe, std::string& qualifying,
                  std::string& answers) {
  const std::vector<Rating>& ratings = im.ratings;
  const int64_t M = static_cast<int64_t>(im.movie_ids.size()) - 1;
  std::string text;
  char date[10];
  std::size_t i = 0;
  for (int64_t m = 1; m <= M; ++m) {
    // The "m:" head goes to probe, qualifying and answers only before a movie's first rating
    // there, so movies with none are left out of those files.
    std::string head = std::to_string(m) + ":\n";
    text = head;
    bool in_probe = false, in_qualifying = false;
    for (; i < ratings.size() && ratings[i].movie == m; ++i) {
      const Rating& r = ratings[i];
      std::string user = std::to_string(r.user);
      // date_text fills ten characters, appended by length below.
      rl::date_text(r.day, date);
      // Qualifying ratings go only to qualifying and answers and leave the training file; probe
      // ratings fall through and stay in it.
      if (r.part == part_qualifying) {
        if (!in_qualifying) qualifying += head, answers += head, in_qualifying = true;
        qualifying.append(user).append(",").append(date, 10).append("\n");
        answers.append(user).append(",").append(1, static_cast<char>('0' + r.star)).append("\n");
        continue;
      }
      if (r.part == part_probe) {
        if (!in_probe) probe += head, in_probe = true;
        probe.append(user).append("\n");
      }
      text.append(user).append(",").append(1, static_cast<char>('0' + r.star)).append(",");
      text.append(date, 10).append("\n");
    }
    // Each movie number 1..M gets its file, written whole.
    write_text(movie_file(dir, m), text);
  }
  // Files of an earlier, larger import would be read as part of this set.
  for (int64_t m = M + 1; m <= rl::full_movies; ++m) ::unlink(movie_file(dir, m).c_str());
}

}  // namespace

void write_raw(const std::string& dir, Import& im) {
  std::error_code ec;
  // Also creates dir itself when missing.
  std::filesystem::create_directories(dir + "/training_set", ec);
  if (ec) rl::fail_output("cannot create " + dir + "/training_set: " + ec.message());
  // write_movies depends on this order.
  std::sort(im.ratings.begin(), im.ratings.end(), [](const Rating& a, const Rating& b) {
    return a.movie != b.movie ? a.movie < b.movie : a.user < b.user;
  });
  std::string probe, qualifying, answers;
  // The probe, qualifying and answer texts are gathered in memory during the movie pass and
  // written after it.
  write_movies(dir, im, probe, qualifying, answers);
  write_text(dir + "/probe.txt", probe);
  write_text(dir + "/qualifying.txt", qualifying);
  write_text(dir + "/qualifying_answers.txt", answers);
  std::string titles;
  const std::size_t M = im.movie_ids.size() - 1;
  // One line "m,year,title" per movie, from im.year and im.title at 1..M.
  for (std::size_t m = 1; m <= M; ++m)
    titles.append(std::to_string(m)).append(",").append(im.year[m]).append(",").append(im.title[m]).append("\n");
  write_text(dir + "/movie_titles.txt", titles);
}
