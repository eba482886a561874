// Which field of a line holds the user, the item, the rating and the timestamp: from
// the header's names, from --columns, or the usual order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import.h"

enum Role { role_other = -1, role_user = 0, role_item = 1, role_rating = 2, role_time = 3 };

struct Columns {
  int field[4] = {0, 1, 2, 3};  // the field of each role
  std::size_t count = 4;        // fields on every line
  ColumnNames names;
  std::string listed;           // the column names in file order, for messages
};

// The role a column name stands for (its common spellings in any case, with or without
// "_", "-", ".", blanks or quotes), role_other when none.
Role role_of(std::string_view name);

// Whether a first line is a line of ratings rather than a header: every field a number
// or a date.
bool all_values(const std::vector<std::string_view>& fields);

// Columns named by a header or by --columns (`source` says which, for the message);
// a missing or doubled role stops the run.
Columns named_columns(const std::vector<std::string_view>& names, const std::string& file,
                      const std::string& source);
