/*
 * Maps column names to the four roles a ratings line needs and tells a header line from a data
 * line. role_of folds a name to a lowercase key without separators or quotes and looks it up in
 * fixed lists of spellings. named_columns applies role_of to every name and keeps the field index
 * of each role. A role found twice or not at all stops the run through fail_input.
 */
#include "columns.h"

#include <cctype>

#include "escape.h"
#include "fail.h"

namespace {

// Indexed by Role, so role_user to role_time each pick their wording for messages.
const char* const role_words[4] = {"user", "item or movie", "rating or score", "timestamp or date"};

// One leading sign is allowed; after it only digits, '.', '-', ':', blank and 'T' may appear, with
// at least one digit, so "-3.5" and "2005-09-06 12:00" pass while "" and "--" fail.
bool number_or_date(std::string_view f) {
  if (!f.empty() && (f[0] == '-' || f[0] == '+')) f.remove_prefix(1);
  bool digits = false;
  for (char c : f) {
    if (c >= '0' && c <= '9') digits = true;
    else if (c != '.' && c != '-' && c != ':' && c != ' ' && c != 'T') return false;
  }
  return digits;
}

}  // namespace

Role role_of(std::string_view name) {
  std::string key;
  // "Movie_ID" becomes "movieid" and "'User Id'" becomes "userid" before the lookups below.
  for (char c : name)
    if (c != '_' && c != '-' && c != '.' && c != ' ' && c != '"' && c != '\'')
      key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (const char* w : {"user", "userid", "uid", "users", "customer", "customerid"})
    if (key == w) return role_user;
  for (const char* w : {"item", "itemid", "iid", "items", "movie", "movieid", "mid", "movies"})
    if (key == w) return role_item;
  for (const char* w : {"rating", "ratings", "score", "scores", "stars", "star", "value"})
    if (key == w) return role_rating;
  for (const char* w : {"timestamp", "time", "ts", "date", "datetime", "unixtime", "timestamps"})
    if (key == w) return role_time;
  return role_other;
}

bool all_values(const std::vector<std::string_view>& fields) {
  for (std::string_view f : fields)
    if (!number_or_date(f)) return false;
  // An empty field list counts as not all values, so it is never taken for a line of ratings.
  return !fields.empty();
}

Columns named_columns(const std::vector<std::string_view>& names, const std::string& file,
                      const std::string& source) {
  Columns c;
  c.count = names.size();
  int found[4] = {-1, -1, -1, -1};
  std::string* name_of[4] = {&c.names.user, &c.names.item, &c.names.rating, &c.names.time};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) c.listed.push_back(',');
    c.listed.append(names[i]);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    Role r = role_of(names[i]);
    if (r == role_other) continue;
    // found holds 0-based field indexes and the message adds 1, so the names user,uid report
    // columns 1 and 2.
    if (found[r] >= 0)
      rl::fail_input(file + ": " + source + " " + rl::quoted(c.listed) + " names the " + role_words[r] +
                     " twice (columns " + std::to_string(found[r] + 1) + " and " + std::to_string(i + 1) + ")");
    found[r] = static_cast<int>(i);
    *name_of[r] = std::string(names[i]);
  }
  for (int r = 0; r < 4; ++r) {
    if (found[r] < 0)
      rl::fail_input(file + ": " + source + " " + rl::quoted(c.listed) + " has no " + role_words[r] +
                     " column (expected columns user, item or movie, rating or score, and timestamp"
                     " or date, in any order and case)");
    // Every role has a field by now; columns of role_other get no entry in field.
    c.field[r] = found[r];
  }
  return c;
}
