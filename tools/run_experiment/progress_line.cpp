/*
 * Turns a running program's stdout into one terminal row: take splits the chunks into lines,
 * keeping the last whole line and the unfinished one with the time it began, latest chooses
 * between them, draw writes the label, the seconds and that text over the same row, and clear
 * wipes it.
 */
#include "progress_line.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace step {

namespace {

int terminal_columns() {
  struct winsize ws;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

}  // namespace

std::string plain_text(std::string_view line) {
  std::string out;
  bool blank = false;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      // A blank counts only once text precedes it and is written only before the next printable
      // character, so blanks at either end vanish.
      blank = !out.empty();
      continue;
    }
    if (c < 0x20 || c > 0x7e) continue;
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

void ProgressLine::take(std::string_view bytes, double seconds) {
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      std::string line = plain_text(partial_);
      if (!line.empty()) latest_ = std::move(line);
      partial_.clear();
    } else if (partial_.size() < 4096) {
      if (partial_.empty()) partial_since_ = seconds;
      partial_ += c;
    }
  }
}

std::string ProgressLine::latest(double seconds) const {
  std::string unfinished = plain_text(partial_);
  return !unfinished.empty() && seconds - partial_since_ >= 0.5 ? unfinished : latest_;
}

void ProgressLine::draw(double seconds) {
  if (!terminal_ || (drawn_at_ >= 0 && seconds - drawn_at_ < 0.1)) return;
  char time[32];
  std::snprintf(time, sizeof time, "%7.1f s   ", seconds);
  std::string line = label_ + time + latest(seconds);
  // One column stays free, so that the line never wraps.
  const std::size_t room = static_cast<std::size_t>(terminal_columns() - 1);
  if (line.size() > room) line.resize(room);
  drawn_at_ = seconds;
  // drawn_at_ is already set here, so an unchanged line still counts for the 0.1 s pacing though
  // nothing is written.
  if (line == shown_) return;
  std::string out = "\r" + line + "\x1b[K";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  shown_ = std::move(line);
}

void ProgressLine::clear() {
  if (drawn_at_ < 0) return;
  std::fputs("\r\x1b[K", stdout);
  std::fflush(stdout);
  drawn_at_ = -1;
  shown_.clear();
}

}  // namespace step
