// The command line: two paths and the options that say how to read the ratings file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fail.h"
#include "import.h"
#include "program.h"

namespace {

const char usage[] =
    "Usage: import_ratings RATINGS RAW_DIR [options]\n"
    "Turns a ratings file into the raw dataset layout in RAW_DIR (training_set/\n"
    "mv_NNNNNNN.txt, probe.txt, qualifying.txt, qualifying_answers.txt,\n"
    "movie_titles.txt), which pack_training and prepare_inputs read.\n"
    "\n"
    "RATINGS: one rating a line, fields separated by a comma, a tab, a semicolon or \"::\"\n"
    "(found from the first line). A header names the columns (user, item or movie,\n"
    "rating or score, timestamp or date, in any order; others are ignored); without one\n"
    "the order is user, item, rating, timestamp. Timestamps are Unix seconds or\n"
    "milliseconds, or dates YYYY-MM-DD.\n"
    "\n"
    "options:\n"
    "  --movies FILE     movieId,title,genres: titles and years for movie_titles.txt\n"
    "  --sep SEP         the separator: , tab ; or ::\n"
    "  --columns LIST    the columns in order, e.g. item,user,rating,timestamp (other\n"
    "                    names mark columns to ignore); a header line is then skipped\n"
    "  --scale LO:HI     the rating scale, mapped linearly onto 1..5 (default: ratings\n"
    "                    within 0.5..5 are stars already); stars are rounded half up\n"
    "  --strict          refuse more than 17770 movies or 480189 users instead of\n"
    "                    keeping the most rated movies and the most active users\n"
    "  --help, -h        this text;  --version  the toolkit version\n"
    "\n"
    "Exit status: 0 done, 2 bad input or arguments (nothing written), 3 a file could\n"
    "not be written.\n";

// Bad arguments leave through the same path as bad input, with a pointer to --help added.
[[noreturn]] void refuse(const std::string& text) { rl::fail_input(text + " (see --help)"); }

// "1:10", "0.5:5": two decimals in millionths, low below high.
void parse_scale(const std::string& text, Options& o) {
  auto colon = text.find(':');
  auto number = [&](const std::string& t, int64_t& v) {
    char* end = nullptr;
    long double x = std::strtold(t.c_str(), &end);
    // end must reach the end of the text, and the size stays under 1e12 so the millionths fit in
    // int64_t. The negated comparison also refuses NaN.
    if (t.empty() || *end != '\0' || !(x > -1e12L && x < 1e12L)) return false;
    // Rounds half away from zero into millionths: "0.5" gives 500000 and "10" gives 10000000.
    v = static_cast<int64_t>(x * 1000000.0L + (x < 0 ? -0.5L : 0.5L));
    return true;
  };
  // Splits at the first colon, so "1:2:3" leaves "2:3" as HI, which then fails the number check.
  if (colon == std::string::npos || !number(text.substr(0, colon), o.scale_low) ||
      !number(text.substr(colon + 1), o.scale_high) || o.scale_low >= o.scale_high)
    refuse("--scale: not LO:HI with LO below HI: " + text);
  o.scale_given = true;
}

std::string separator(const std::string& name) {
  if (name == "," || name == "comma") return ",";
  // Accepts a real tab and the two characters backslash-t, as a shell passes them when quoted.
  if (name == "\t" || name == "tab" || name == "\\t") return "\t";
  if (name == ";" || name == "semicolon") return ";";
  if (name == "::") return "::";
  // refuse is [[noreturn]], so no return value is needed after it.
  refuse("--sep: not one of , tab ; :: : " + name);
}

}  // namespace

Options parse_options(int argc, char** argv) {
  Options o;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i], value;
    // Help and version exit at once wherever they stand, before the rest of the arguments is
    // checked.
    if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      std::exit(0);
    }
    if (a == "--version") {
      rl::print_version("import_ratings");
      std::exit(0);
    }
    if (a == "--strict") {
      o.strict = true;
      continue;
    }
    // A lone "-" and any word not starting with '-' count as paths.
    if (a.size() < 2 || a[0] != '-') {
      paths.push_back(a);
      continue;
    }
    // Both --name=value and --name value work; with '=', the value is everything after the first
    // '='.
    std::string name = a.substr(0, a.find('='));
    // Any other word that starts with '-', apart from --strict, is refused, short options
    // included.
    if (name != "--movies" && name != "--sep" && name != "--columns" && name != "--scale")
      refuse("unknown option " + a);
    if (name.size() < a.size()) {
      value = a.substr(name.size() + 1);
    } else {
      if (i + 1 >= argc) refuse(name + " needs a value");
      value = argv[++i];
    }
    if (name == "--movies") o.movies_file = value;
    if (name == "--sep") o.sep = separator(value);
    if (name == "--columns") o.columns = value;
    // A repeated option keeps its last value.
    if (name == "--scale") parse_scale(value, o);
  }
  if (paths.size() != 2) refuse("expected the ratings file and the raw folder");
  o.ratings_file = paths[0];
  o.raw_dir = paths[1];
  while (o.raw_dir.size() > 1 && o.raw_dir.back() == '/') o.raw_dir.pop_back();
  return o;
}
