/*
 * Turns make_dataset's command line into Settings. parse_options first lets
 * answer_help_and_version scan all of argv for --help, -h or --version and exit 0 before anything
 * else is checked. It then walks the arguments: --verbose sets a flag, every other double-dash
 * argument goes to take_option, which reads a whole number and notes in Given which counts were
 * set, and the one bare argument is the output folder. settle_shape then fills the counts left
 * unset by scaling the full-size defaults by the rating count and checks each count against the
 * others. --threads takes effect at once through rl::limit_workers.
 */
#include "options.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "escape.h"
#include "fail.h"
#include "parallel.h"
#include "program.h"

namespace gen {

namespace {

const char USAGE[] =
    "usage: make_dataset OUT [options]\n"
    "Writes a synthetic raw rating dataset into the folder OUT: training_set/ with one\n"
    "file per movie, probe.txt, qualifying.txt, qualifying_answers.txt, movie_titles.txt.\n"
    "\n"
    "options:\n"
    "  --ratings N            training ratings (default 100480507)\n"
    "  --users U              users, each with at least one rating\n"
    "                         (default 480189 scaled by N / 100480507)\n"
    "  --queries Q            qualifying queries (default 2817131 scaled the same way)\n"
    "  --qualifying-movies K  movies with qualifying queries (default 17470, at most Q)\n"
    "  --seed S               seed of every random choice (default 0)\n"
    "  --threads T            T workers, or fewer when RATINGLAB_THREADS gives fewer (the\n"
    "                         default is the machine's hardware threads); the bytes\n"
    "                         written do not depend on it\n"
    "  --verbose              print a summary of the shape on stderr\n"
    "  --help, -h             print this text and exit\n"
    "  --version              print the program's version and exit\n";

// A relative path gets the working directory in front, or "." when getcwd fails, for instance on a
// directory path longer than the 4096-byte buffer.
std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buf[4096];
  std::string here = ::getcwd(buf, sizeof buf) ? buf : ".";
  return here + "/" + path;
}

void print_help(const std::string& out) {
  std::string t = USAGE;
  t += "\nReads nothing. Writes (all together at the end; a failed or stopped run leaves an\n"
       "earlier dataset in OUT whole and no temporary folder):\n";
  // The help names the given folder in absolute form, so the listed paths show where files would
  // really land.
  const std::string where = out.empty() ? "OUT" : absolute(out);
  for (const char* name : {"training_set/mv_0000001.txt .. mv_0017770.txt", "probe.txt",
                           "qualifying.txt", "qualifying_answers.txt", "movie_titles.txt"})
    t += "  " + where + "/" + name + "\n";
  t += "Other entries of OUT are left alone. While it runs, the new set is in\n"
       "OUT/.make_dataset.tmp-PID beside the old one.\n"
       "\nExit status: 0 done; 2 a bad option or an impossible shape (nothing written);\n"
       "3 a file could not be written; 128+N stopped by signal N.\n";
  std::fputs(t.c_str(), stdout);
}

// --help, -h and --version wherever they stand, before anything else is looked at.
void answer_help_and_version(int argc, char** argv) {
  std::string out;  // named in the help when given
  // First pass, only to name OUT in the help: an option written without '=' skips its value, and
  // the first bare argument is taken as OUT and ends the loop. For "--seed 5 data --help", "5" is
  // skipped and OUT is "data".
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a.substr(0, 2) == "--" && a.find('=') == std::string_view::npos && a != "--verbose" &&
        a != "--help" && a != "--version")
      ++i;  // a value follows
    else if (!a.empty() && a[0] != '-')
      out = a, i = argc;
  }
  // Second pass: whichever of --help/-h or --version comes first in argv wins.
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      print_help(out);
      std::exit(0);
    }
    if (a == "--version") {
      rl::print_version("make_dataset");
      std::exit(0);
    }
  }
}

uint64_t number_of(std::string_view option, std::string_view text) {
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no sign or spaces and reports overflow, and the end check rejects trailing
  // text, so "12x", "-3", "" and values above 2^64-1 all fail here.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    rl::fail_input(std::string(option) + ": not a whole number: " + rl::escaped(text));
  return value;
}

// (a * b + c / 2) / c without overflow for the sizes allowed here.
uint64_t scaled(uint64_t a, uint64_t b, uint64_t c) {
  // The product goes through 128 bits and adding c/2 rounds to the nearest. For example,
  // scaled(480189, 1000000, 100480507) gives 4779 where the exact quotient is about 4778.93.
  return static_cast<uint64_t>((static_cast<unsigned __int128>(a) * b + c / 2) / c);
}

struct Given {
  bool users = false, queries = false, qual_movies = false, out = false;
};

// One "--name value" or "--name=value" option at argv[i]; i moves past its value.
void take_option(int argc, char** argv, int& i, Settings& set, Given& given) {
  std::string_view arg = argv[i], name = arg, value;
  bool inline_value = false;
  // Only the first '=' splits, and an empty value after it is refused later by number_of.
  if (auto eq = arg.find('='); eq != std::string_view::npos) {
    name = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    inline_value = true;
  }
  // Just these six names take a value; "--verbose=1" also lands here and is refused, since only
  // the exact "--verbose" is a flag.
  if (name != "--ratings" && name != "--users" && name != "--queries" &&
      name != "--qualifying-movies" && name != "--seed" && name != "--threads")
    rl::refuse_argument("make_dataset", arg, "unknown option");
  if (!inline_value) {
    if (i + 1 >= argc) rl::fail_input(std::string(name) + ": missing value");
    value = argv[++i];
  }
  // Every value, the seed too, must be a whole number; a repeated option overwrites the earlier
  // one.
  uint64_t v = number_of(name, value);
  if (name == "--ratings") set.ratings = v;
  if (name == "--users") set.users = v, given.users = true;
  if (name == "--queries") set.queries = v, given.queries = true;
  if (name == "--qualifying-movies") set.qual_movies = v, given.qual_movies = true;
  if (name == "--seed") set.seed = v;
  if (name == "--threads") {
    if (v < 1 || v > 256) rl::fail_input("--threads: must be 1..256: " + rl::escaped(value));
    rl::limit_workers(static_cast<int>(v));
  }
}

// The shape: defaults scaled by the rating count, then every count checked against
// the others.
void settle_shape(Settings& set, const Given& given) {
  uint64_t r = set.ratings;
  if (r < 1 || r > 0xffffffffULL)
    rl::fail_input("--ratings: must be 1..4294967295: " + std::to_string(r));
  if (!given.users) {
    set.users = scaled(FULL_USERS, r, FULL_RATINGS);
    if (set.users < 1) set.users = 1;
    // The default number of users is raised to at least ceil(ratings / USER_CAP), so the ratings
    // fit at USER_CAP per user. With --ratings 1 the scaled default is 0, and it becomes 1.
    uint64_t least = (r + USER_CAP - 1) / USER_CAP;
    if (set.users < least) set.users = least;
  }
  uint64_t u = set.users;
  if (u < 1 || u > ID_MAX)
    rl::fail_input("--users: must be 1.." + std::to_string(ID_MAX) + ": " + std::to_string(u));
  if (u > r)
    rl::fail_input("--users: " + std::to_string(u) + " users need at least as many ratings, --ratings is " +
                   std::to_string(r));
  // u is at most ID_MAX here, so u * USER_CAP cannot overflow 64 bits.
  if (r > u * USER_CAP)
    rl::fail_input("--ratings: " + std::to_string(r) + " ratings need more than " + std::to_string(u) +
                   " users (a user rates at most " + std::to_string(USER_CAP) + " movies)");
  if (!given.queries) set.queries = scaled(FULL_QUERIES, r, FULL_RATINGS);
  uint64_t q = set.queries;
  // r is at most u * USER_CAP, which is below u * MOVIES, so this subtraction cannot wrap.
  if (q > u * MOVIES - r)
    rl::fail_input("--queries: " + std::to_string(q) + " queries do not fit beside the ratings (" +
                   std::to_string(u * MOVIES - r) + " unrated pairs)");
  // The default is min(Q, 17470), which keeps at least one query for each qualifying movie.
  if (!given.qual_movies) set.qual_movies = q < FULL_QUAL_MOVIES ? q : FULL_QUAL_MOVIES;
  uint64_t k = set.qual_movies;
  if (k > MOVIES) rl::fail_input("--qualifying-movies: must be at most 17770: " + std::to_string(k));
  if (k > q)
    rl::fail_input("--qualifying-movies: " + std::to_string(k) + " movies need at least as many queries, --queries is " +
                   std::to_string(q));
  // With no queries, zero qualifying movies is allowed.
  if (q > 0 && k == 0) rl::fail_input("--qualifying-movies: must be at least 1 when there are queries");
}

}  // namespace

Settings parse_options(int argc, char** argv) {
  rl::set_program_name("make_dataset");
  answer_help_and_version(argc, argv);
  Settings set;
  Given given;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--verbose") {
      set.verbose = true;
      continue;
    }
    if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      take_option(argc, argv, i, set, given);
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') rl::refuse_argument("make_dataset", arg, "unknown option");
    if (given.out) rl::fail_input("more than one output folder: " + rl::escaped(arg));
    set.out = std::string(arg);
    given.out = true;
  }
  // The shape is settled only after the whole loop, so options may come in any order and before or
  // after OUT.
  if (!given.out) rl::fail_input("no output folder given (usage: make_dataset OUT [options], see --help)");
  if (set.out.empty()) rl::fail_input("the output folder is an empty name (see --help)");
  settle_shape(set, given);
  return set;
}

}  // namespace gen
