// Splitting a line of a delimited text file into its fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Separator {
  std::string text;     // ",", "\t", ";" or "::"
  bool quotes = false;  // fields may be quoted ("a ""b"", c"): with the comma only
  bool trim = true;     // blanks around a field are dropped (tabs too, unless they separate)
};

// "tab" for a tab, the separator itself otherwise: for messages.
std::string separator_name(const Separator& s);

// The separator of a file whose first line this is: "::" when the line holds it,
// otherwise the one of tab, semicolon and comma that the line holds most often (in
// that order on a tie); "" when it holds none.
std::string detect_separator(std::string_view first_line);

// The fields of a line (at most `most`; the rest of the line is then left unread).
// Unquoted fields are views into the line; quoted ones are unquoted into `scratch`,
// which is reserved here so that the views stay valid. False when a quote is broken.
bool split_fields(std::string_view line, const Separator& s, std::vector<std::string_view>& fields,
                  std::string& scratch, std::size_t most = static_cast<std::size_t>(-1));
