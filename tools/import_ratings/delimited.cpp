/*
 * Finds a file's separator from its first line and splits lines into field views. split_fields
 * walks the line one field at a time. Quoted fields go through unquote into the shared scratch
 * buffer, and unquoted ones are slices of the line itself. Blanks around each field are trimmed
 * when the separator asks for it.
 */
#include "delimited.h"

#include <algorithm>

std::string separator_name(const Separator& s) { return s.text == "\t" ? "tab" : s.text; }

std::string detect_separator(std::string_view line) {
  // "::" is checked first because ':' is not one of the separators the counting loop tries.
  if (line.find("::") != std::string_view::npos) return "::";
  std::string best;
  std::ptrdiff_t most = 0;
  for (const char* sep : {"\t", ";", ","}) {
    std::ptrdiff_t n = std::count(line.begin(), line.end(), sep[0]);
    // Strictly greater keeps the earlier candidate on a tie, so a line with one tab and one comma
    // gives tab.
    if (n > most) most = n, best = sep;
  }
  return best;
}

namespace {

// A tab counts as a blank only when it is not the separator, so trimming never swallows an empty
// tab-separated field.
bool blank(const Separator& s, char c) { return c == ' ' || (c == '\t' && s.text != "\t"); }

// A quoted field from `p` (at the opening quote) into scratch; moves p past the closing
// quote. False when there is none.
bool unquote(std::string_view line, std::size_t& p, std::string& scratch, std::string_view& field) {
  std::size_t start = scratch.size();
  for (++p; p < line.size(); ++p) {
    if (line[p] != '"') {
      scratch.push_back(line[p]);
    } else if (p + 1 < line.size() && line[p + 1] == '"') {
      scratch.push_back('"');
      ++p;
    } else {
      ++p;
      field = std::string_view(scratch).substr(start);
      return true;
    }
  }
  return false;
}

}  // namespace

bool split_fields(std::string_view line, const Separator& s, std::vector<std::string_view>& fields,
                  std::string& scratch, std::size_t most) {
  fields.clear();
  scratch.clear();
  // Unquoted text is never longer than the line, so this capacity avoids any reallocation and
  // earlier views into scratch stay valid.
  scratch.reserve(line.size());
  std::size_t p = 0;
  for (;;) {
    if (fields.size() == most) return true;
    if (s.trim)
      while (p < line.size() && blank(s, line[p])) ++p;
    std::string_view field;
    std::size_t sep = line.find(s.text, p);
    if (s.quotes && p < line.size() && line[p] == '"') {
      if (!unquote(line, p, scratch, field)) return false;
      if (s.trim)
        while (p < line.size() && blank(s, line[p])) ++p;
      // After the closing quote and any blanks, only the separator or the end of the line may
      // follow, so "a"x,b is refused.
      if (p < line.size() && line.compare(p, s.text.size(), s.text) != 0) return false;
      sep = p < line.size() ? p : std::string_view::npos;
    } else {
      std::size_t end = sep == std::string_view::npos ? line.size() : sep;
      field = line.substr(p, end - p);
      if (s.trim)
        while (!field.empty() && blank(s, field.back())) field.remove_suffix(1);
    }
    fields.push_back(field);
    // A line ending in a separator yields a final empty field, since find found it and the loop
    // comes round once more.
    if (sep == std::string_view::npos) return true;
    p = sep + s.text.size();
  }
}
