// A small JSON reader for checking the experiment's summary.json: values as a tree,
// object keys in their order. Throws std::runtime_error on text that is not JSON.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ratinglab {

struct Json {
  enum Kind { Null, Boolean, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string text;                                  // a string, or a number as written
  std::vector<Json> items;                           // an array
  std::vector<std::pair<std::string, Json>> fields;  // an object

  // The field of an object, or nullptr.
  const Json* find(std::string_view key) const;
  // The field, which must be there (throws otherwise).
  const Json& operator[](std::string_view key) const;
};

Json parse_json(std::string_view text);

}  // namespace ratinglab
