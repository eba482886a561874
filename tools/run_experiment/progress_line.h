// The terminal line of a running step, redrawn in place:
//   "step  5/14  catbuild_4_grow                12.3 s   <the program's latest line>"
// cut to the terminal's width. Nothing is drawn when stdout is not a terminal.
#pragma once

#include <string>
#include <string_view>

namespace step {

class ProgressLine {
 public:
  ProgressLine(std::string label, bool terminal) : label_(std::move(label)), terminal_(terminal) {}

  // Takes a chunk of the program's stdout, seconds after its start; its lines end
  // with CR, LF or both.
  void take(std::string_view bytes, double seconds);
  // The program's latest line: its last whole line, or the unfinished line after it
  // once that has waited half a second for its end (a program at work mid-line).
  std::string latest(double seconds) const;
  // Redraws, at most ten times a second.
  void draw(double seconds);
  // Leaves the cursor at the start of an empty line.
  void clear();

 private:
  std::string label_;
  bool terminal_;
  std::string latest_, partial_;
  double partial_since_ = 0;
  std::string shown_;
  double drawn_at_ = -1;  // below 0 while nothing is drawn
};

// A line fit for one terminal row: printable ASCII only, runs of blanks as one, no
// blanks at either end.
std::string plain_text(std::string_view line);

}  // namespace step
