// The list files of a raw folder, checked line by line against the training tables:
// probe.txt, qualifying.txt and movie_titles.txt. A movie line with no entries under it
// gives no group, so every group end steps by at least 1.
#pragma once

#include <string>

#include "files/prepared_inputs.h"
#include "files/query_list.h"
#include "user_tables.h"

// The qualifying queries: the text written with CR LF line ends and the query list the
// predictor's parsing pass makes of that text.
struct Queries {
  std::string text;
  rl::QueryList list;
};

// Groups in the order of probe.txt; PSTARS looked up in the training set.
void read_probe(const std::string& raw_dir, const UserTables& u, rl::ProbeList& p);
void read_qualifying(const std::string& raw_dir, const UserTables& u, Queries& q);
// "id,year,title" lines; movies without a line get an empty name and year 0.
void read_titles(const std::string& raw_dir, rl::MovieNames& n);
