// A small JSON writer: objects and arrays nested by begin/end, two blanks of indent
// per level, strings escaped (bytes that are not UTF-8 become U+FFFD), numbers in
// the shortest form that reads back to the same double, non-finite numbers as null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace score {

class JsonWriter {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The key of the next value in an object.
  void key(std::string_view name);
  void string(std::string_view text);
  void number(int64_t value);
  void number(double value);
  void boolean(bool value);
  void null();
  // A key and its value in one call (int32 values need a cast to int64_t).
  void field(std::string_view name, std::string_view text) { key(name), string(text); }
  void field(std::string_view name, const char* text) { key(name), string(text); }
  void field(std::string_view name, int64_t value) { key(name), number(value); }
  void field(std::string_view name, double value) { key(name), number(value); }
  void field(std::string_view name, bool value) { key(name), boolean(value); }
  void null_field(std::string_view name) { key(name), null(); }
  // The key of an object or array that begins next.
  void open_object(std::string_view name) { key(name), begin_object(); }
  void open_array(std::string_view name) { key(name), begin_array(); }
  // The document, ending with a line end.
  std::string text() const { return out_ + "\n"; }

 private:
  void before_value();
  void close(char bracket);
  std::string out_;
  std::vector<bool> has_items_;  // one per open object or array
  bool after_key_ = false;
};

// text as a JSON string, quotes included.
std::string json_string(std::string_view text);

}  // namespace score
