#include "write_outputs.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "fail.h"
#include "paths.h"
#include "record_file.h"

namespace {

const char* const working_link = "dataset";

void drop_cached_pages_of(const std::string& path) {
  const int fd = ::open(rl::map_path(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// The dataset folder's files, in FOLDER ("C:\ratinglab\dataset\" or "dataset\"). With
// `release`, each big table is handed back once its file is written: the pages of the
// next file then take memory just handed back, which costs far less than memory the
// system has left idle for a while.
void write_dataset_files(PreparedSet& set, const std::string& folder, bool release) {
  namespace f = rl::files;
  rl::write_userdata(f::userdata1.path_in(folder), set.users.ratings);
  if (release) {
    set.users.ratings.UMOVIE.release();
    set.users.ratings.USTARS.release();
  }
  rl::write_shortids(f::shortuserids2.path_in(folder), set.users.SHORTID);
  rl::write_statistics(f::statistics.path_in(folder), set.users.stats);
  rl::write_movieend(f::movieend.path_in(folder), set.training.MEND);
  rl::write_movie_names(f::movienames.path_in(folder), set.names);
  rl::write_scores(f::scores.path_in(folder), set.training.SCORES);
  if (release) set.training.SCORES.release();
  rl::write_userids2(f::userids2.path_in(folder), set.training.USERIDS);
  if (release) set.training.USERIDS.release();
  rl::write_qualifying_text(f::qualifying.path_in(folder), set.queries.text);
  if (release) std::string().swap(set.queries.text);
}

// The files about to be replaced hand their cached pages back before the new ones are
// written: the new files' pages then take memory just handed back, which costs far
// less than memory the system has left idle. The files themselves stay as they are
// until the commit.
void drop_cached_pages(const std::string& folder) {
  namespace f = rl::files;
  for (const rl::FileSpec* spec : {&f::userdata1, &f::shortuserids2, &f::statistics, &f::movieend,
                                   &f::movienames, &f::scores, &f::userids2, &f::qualifying})
    drop_cached_pages_of(spec->path_in(folder));
  drop_cached_pages_of(f::probe.path());
  drop_cached_pages_of(f::predictdata.path());
}

std::string dataset_path() {
  std::string p = rl::map_path(rl::dataset_folder);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool same_folder(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Whether the working folder's "dataset" is a real folder other than the dataset folder,
// which gets copies of the files instead of the link.
bool copies_in_working_folder(const std::string& target) {
  struct stat st;
  return ::lstat(working_link, &st) == 0 && S_ISDIR(st.st_mode) &&
         !same_folder(working_link, target);
}

// A symbolic link to the dataset folder, staged with the files (an older link is
// replaced at the commit); a real folder of that name is left as it is.
void link_dataset_folder(const std::string& target) {
  struct stat st;
  if (::lstat(working_link, &st) == 0 && S_ISDIR(st.st_mode)) return;
  std::error_code ec;
  std::string abs = std::filesystem::canonical(target, ec).string();
  if (ec) rl::fail_output("cannot resolve " + target + ": " + ec.message());
  char buf[4096];
  ssize_t n = ::readlink(working_link, buf, sizeof buf);
  if (n > 0 && std::string(buf, static_cast<std::size_t>(n)) == abs) return;
  rl::stage_link(working_link, abs);
}

}  // namespace

void check_dataset_entry() {
  struct stat st;
  if (::lstat(working_link, &st) != 0) return;
  if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode)) return;
  rl::fail_output(std::string("cannot make the folder link ") + working_link +
                  ": a file of that name is in the way");
}

void write_outputs(PreparedSet& set) {
  std::string folder = dataset_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) rl::fail_output("cannot create " + folder + ": " + ec.message());
  const bool copies = copies_in_working_folder(folder);
  drop_cached_pages(rl::dataset_folder);
  write_dataset_files(set, rl::dataset_folder, !copies);
  rl::write_probe(rl::files::probe.path(), set.probe);
  rl::write_query_list(rl::files::predictdata.path(), set.queries.list);
  if (copies) write_dataset_files(set, "dataset\\", true);
  link_dataset_folder(folder);
}
