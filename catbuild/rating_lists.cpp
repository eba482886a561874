/*
 * Builds RatingLists by moving the tables out of a UserData after check_userdata has validated
 * them. The UserData comes either from userdata1.dat on disk or from tables the caller supplies,
 * and both paths go through checked_lists, so they share one check.
 */
#include "rating_lists.h"

#include "console.h"
#include "files/prepared_inputs.h"
#include "print.h"

namespace cb {

namespace {

// Every movie and star indexes a table: they are checked before anything is built.
RatingLists checked_lists(const std::string& path, rl::UserData& d) {
  // The check runs before the moves, while d still holds the tables, and checks movies against d's
  // own NMOVIES.
  rl::check_userdata(path, d, d.NMOVIES);
  RatingLists lists;
  lists.NMOVIES = d.NMOVIES;
  lists.NRATINGS = d.NRATINGS;
  lists.NUSERS = d.NUSERS;
  lists.UEND = std::move(d.UEND);
  lists.UMOVIE = std::move(d.UMOVIE);
  lists.USTARS = std::move(d.USTARS);
  return lists;
}

}  // namespace

void load_rating_lists(Builder& b) {
  rl::console_clear();
  // The seed is set here, at the start of every run, before any stage that draws from the random
  // source.
  b.random.seed_for_run();
  const std::string path = rl::files::userdata1.path_in(b.cfg.folder);
  rl::UserData d;
  rl::read_userdata(path, d);
  b.lists = checked_lists(path, d);
  rl::text_item(0, "Input data loaded. (Part 1 of 6)", rl::line_end);
}

RatingLists rating_lists_from(int32_t nmovies, int32_t nusers, rl::Array<int32_t>&& uend,
                              rl::Array<uint16_t>&& umovie, rl::Array<uint8_t>&& ustars) {
  rl::UserData d;
  d.NMOVIES = nmovies;
  d.NUSERS = nusers;
  // NRATINGS is taken as the length of umovie.
  d.NRATINGS = static_cast<int32_t>(umovie.count());
  d.UEND = std::move(uend);
  d.UMOVIE = std::move(umovie);
  d.USTARS = std::move(ustars);
  return checked_lists("userdata1.dat", d);
}

}  // namespace cb
