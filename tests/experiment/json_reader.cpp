/*
 * Parses JSON text by recursive descent into a Json tree. parse_json starts a Parser at byte 0,
 * and value() chooses a case from the next bytes. string() and container() handle strings and
 * nested arrays and objects, with container() recursing back into value(). All methods share the
 * single cursor i, so each leaves i just past what it consumed. Errors raised through fail() carry
 * the cursor's byte offset at the point of failure.
 */
#include "json_reader.h"

#include <cstdlib>
#include <stdexcept>

namespace ratinglab {

namespace {

struct Parser {
  std::string_view s;
  std::size_t i = 0;

  // The offset is the cursor at the moment of failure, so the message points at the byte that
  // could not be used.
  [[noreturn]] void fail(const std::string& why) {
    throw std::runtime_error("JSON at byte " + std::to_string(i) + ": " + why);
  }
  void blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
  }
  // Matches the word literally at the cursor without skipping blanks; substr clips at the end of
  // the text, so a short remainder simply compares unequal.
  bool take(std::string_view word) {
    if (s.substr(i, word.size()) != word) return false;
    i += word.size();
    return true;
  }
  void expect(char c) {
    blanks();
    if (i >= s.size() || s[i] != c) fail(std::string("expected ") + c);
    ++i;
  }

  std::string string() {
    expect('"');
    std::string out;
    while (i < s.size() && s[i] != '"') {
      char c = s[i++];
      // Only raw bytes below 0x20 are refused; bytes 0x80 and above pass through unchanged, so
      // UTF-8 already in the input is kept as it is.
      if (static_cast<unsigned char>(c) < 0x20) fail("a control byte in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i >= s.size()) fail("an unfinished escape");
      char e = s[i++];
      // The two views line up position by position: escape letter k of simple maps to byte k of
      // meant, e.g. 'n' at index 5 gives a newline.
      const std::string_view simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
      if (auto k = simple.find(e); k != std::string_view::npos) {
        out += meant[k];
      } else if (e == 'u' && i + 4 <= s.size()) {
        // The four hex digits are re-encoded as UTF-8 in one, two or three bytes; e.g. code 0xe9
        // (at least 0x80, below 0x800) becomes 0xc0|3 = 0xc3 then 0x80|0x29 = 0xa9.
        unsigned code = std::stoul(std::string(s.substr(i, 4)), nullptr, 16);
        i += 4;
        if (code < 0x80) {
          out += static_cast<char>(code);
        } else if (code < 0x800) {
          out += static_cast<char>(0xc0 | code >> 6);
          out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
          out += static_cast<char>(0xe0 | code >> 12);
          out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
          out += static_cast<char>(0x80 | (code & 0x3f));
        }
      } else {
        fail("an unknown escape");
      }
    }
    expect('"');
    return out;
  }

  Json value() {
    blanks();
    Json v;
    if (i >= s.size()) fail("expected a value");
    // Keywords are tried before the first-byte checks, so "nullx" matches null and leaves the "x"
    // for the caller to reject.
    if (take("null")) return v;
    for (bool b : {true, false})
      if (take(b ? "true" : "false")) {
        v.kind = Json::Boolean;
        v.boolean = b;
        return v;
      }
    if (s[i] == '"') {
      v.kind = Json::String;
      v.text = string();
      return v;
    }
    if (s[i] == '[' || s[i] == '{') return container();
    std::size_t b = i;
    while (i < s.size() && std::string_view("+-0123456789.eE").find(s[i]) != std::string_view::npos) ++i;
    v.kind = Json::Number;
    v.text = std::string(s.substr(b, i - b));
    char* end = nullptr;
    v.number = std::strtod(v.text.c_str(), &end);
    // An empty run also lands here, e.g. "[1,]" fails at byte 3, where value() finds the closing
    // bracket after the comma.
    if (v.text.empty() || *end != '\0') fail("expected a value");
    return v;
  }

  Json container() {
    Json v;
    // Entered with the cursor on the opening bracket; a closing bracket right after it, blanks
    // aside, gives an empty array or object.
    const bool object = s[i] == '{';
    v.kind = object ? Json::Object : Json::Array;
    ++i;
    blanks();
    if (i < s.size() && s[i] == (object ? '}' : ']')) {
      ++i;
      return v;
    }
    for (;;) {
      if (object) {
        std::string key = string();
        expect(':');
        // Keys are stored in input order and duplicates are all kept, so find returns the first of
        // them.
        v.fields.emplace_back(std::move(key), value());
      } else {
        v.items.push_back(value());
      }
      blanks();
      if (i < s.size() && s[i] == ',') {
        ++i;
        continue;
      }
      expect(object ? '}' : ']');
      return v;
    }
  }
};

}  // namespace

// A linear scan over fields; for a value that is not an object, fields is empty and the result is
// nullptr.
const Json* Json::find(std::string_view key) const {
  for (const auto& [k, v] : fields)
    if (k == key) return &v;
  return nullptr;
}

const Json& Json::operator[](std::string_view key) const {
  const Json* v = find(key);
  if (!v) throw std::runtime_error("no field " + std::string(key));
  return *v;
}

Json parse_json(std::string_view text) {
  Parser p{text};
  Json v = p.value();
  p.blanks();
  // Only blanks may follow the top-level value.
  if (p.i != text.size()) p.fail("text after the value");
  return v;
}

}  // namespace ratinglab
