/*
 * Builds JSON text in one string. Every value goes through before_value, which either follows a
 * pending key directly or, inside an open container, adds the comma, line end and indent for the
 * next item. has_items_ holds one flag per open container, so its size is both the nesting depth
 * and the indent. close uses that flag to put an empty container's closing bracket right after its
 * opening one. json_string checks UTF-8 sequence by sequence and escapes quotes, backslashes and
 * control bytes.
 */
#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace score {

namespace {

// The length of the UTF-8 sequence at s[i], or 0 when the bytes there are not one.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  // Example: "\xc3\xa9" starts with 0xc3, so n is 2, and its second byte is a continuation byte,
  // so 2 is returned.
  std::size_t n = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((byte(i + k) & 0xc0) != 0x80) return 0;
  if (n == 2 && c < 0xc2) return 0;                              // overlong
  if (n == 3 && c == 0xe0 && byte(i + 1) < 0xa0) return 0;       // overlong
  if (n == 3 && c == 0xed && byte(i + 1) >= 0xa0) return 0;      // surrogates
  // Refuses lead bytes past the Unicode range, overlong four-byte forms and anything above
  // U+10FFFF.
  if (n == 4 && (c > 0xf4 || (c == 0xf0 && byte(i + 1) < 0x90) || (c == 0xf4 && byte(i + 1) >= 0x90))) return 0;
  return n;
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t n = utf8_length(text, i);
    if (n == 0) {
      // Each bad byte becomes one escaped U+FFFD, and scanning resumes at the next byte.
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out + "\"";
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // A top-level value takes no separator.
  if (has_items_.empty()) return;
  if (has_items_.back()) out_ += ',';
  has_items_.back() = true;
  out_ += '\n';
  // Two blanks per open level: an item at depth 2 is indented by four blanks.
  out_.append(2 * has_items_.size(), ' ');
}

void JsonWriter::key(std::string_view name) {
  before_value();
  out_ += json_string(name) + ": ";
  after_key_ = true;
}

void JsonWriter::begin_object() {
  before_value();
  out_ += '{';
  has_items_.push_back(false);
}

void JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  has_items_.push_back(false);
}

void JsonWriter::close(char bracket) {
  const bool had_items = has_items_.back();
  has_items_.pop_back();
  if (had_items) {
    // A container that received no item closes right after its opening bracket, as {} or [].
    out_ += '\n';
    out_.append(2 * has_items_.size(), ' ');
  }
  out_ += bracket;
}

void JsonWriter::end_object() { close('}'); }
void JsonWriter::end_array() { close(']'); }

void JsonWriter::string(std::string_view text) {
  before_value();
  out_ += json_string(text);
}

void JsonWriter::number(int64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonWriter::number(double value) {
  // nan or infinity becomes null; null() calls before_value itself, so the separator is still
  // written once.
  if (!std::isfinite(value)) return null();
  before_value();
  char buf[32];
  // 32 bytes are more than the shortest round-trip form of any double needs.
  auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  out_.append(buf, end);
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

}  // namespace score
