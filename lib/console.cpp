/*
 * Writes to stdout while keeping the tracked column in the console slot of the record-file layer
 * and, once the program has placed the cursor, the current and lowest written row. These atomics
 * let restore_terminal_after_signal put the cursor below the program's text and show it again.
 * Clear and locate send ANSI sequences only when stdout is a terminal, but they still set the
 * tracking. wait_for_key turns off line mode and echo only for the wait, and stores the saved
 * settings so a signal during the wait can restore them.
 */
#include "console.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "fail.h"
#include "record_file.h"

namespace rl {

namespace {

// What a signal handler needs to give the terminal back: whether the cursor is
// hidden, the terminal settings of a key wait in progress, and the rows written to.
std::atomic<bool> g_cursor_hidden{false};
std::atomic<bool> g_keys_raw{false};
struct termios g_saved_keys;
std::atomic<int> g_row{0};      // the cursor's row once the program placed it (0: never)
std::atomic<int> g_max_row{0};  // the lowest row the program has written on

// Registered with atexit the first time console_locate hides the cursor, so a normal exit shows it
// again.
void show_cursor_at_exit() {
  if (g_cursor_hidden) {
    std::fputs("\x1b[?25h", stdout);
    std::fflush(stdout);
  }
}

// Rows are counted only after console_clear or console_locate has set g_row; before that the
// cursor's row is unknown and stays 0. Each newline moves one row down: g_row 3 plus "a\nb\n"
// gives 5.
void count_rows(std::string_view bytes) {
  if (g_row == 0) return;
  for (char c : bytes)
    if (c == '\n') ++g_row;
  if (g_row > g_max_row) g_max_row = g_row.load();
}

// Decimal digits of a small positive number into buf; returns the length.
int small_number(int v, char* buf) {
  // Digits come out least significant first into rev and are copied back reversed: 124 gives rev
  // "421", buf "124", length 3. It uses no library call, so a signal handler can use it.
  char rev[12];
  int n = 0;
  do rev[n++] = static_cast<char>('0' + v % 10), v /= 10;
  while (v > 0 && n < 11);
  for (int i = 0; i < n; ++i) buf[i] = rev[n - 1 - i];
  return n;
}

struct Window {
  int rows = 25;
  int cols = 80;
};

// Falls back to 25 x 80 when stdout is not a terminal, the size query fails or it reports zero
// columns; a zero row count alone keeps 25 rows.
Window window() {
  Window w;
  struct winsize ws;
  if (console_is_terminal() && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
    w.cols = ws.ws_col;
    w.rows = ws.ws_row > 0 ? ws.ws_row : 25;
  }
  return w;
}

}  // namespace

void init_program(int argc, char** argv) {
  if (argc > 0 && argv[0]) set_program_name(argv[0]);
}

bool console_is_terminal() {
  static const bool tty = ::isatty(STDOUT_FILENO) != 0;
  return tty;
}

int console_width() {
  // Read once per process, so console_write keeps wrapping at the first width seen even if the
  // terminal is resized later.
  static const int width = window().cols;
  return width;
}

void console_write(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  count_rows(bytes);
  int& col = slot_column(console_slot);
  // Text without a line break adds its length to the column; otherwise the column is the count of
  // bytes after the last \r or \n. "ab\ncde" gives 3, and 85 on an 80-wide console wraps to 5.
  auto last = bytes.find_last_of("\r\n");
  if (last == std::string_view::npos)
    col += static_cast<int>(bytes.size());
  else
    col = static_cast<int>(bytes.size() - last - 1);
  col %= console_width();
}

void console_clear() {
  if (console_is_terminal()) std::fputs("\x1b[2J\x1b[H", stdout);
  slot_column(console_slot) = 0;
  // Row 1 is set even when stdout is not a terminal, so row counting starts from here.
  g_row = 1;
  g_max_row = 1;
}

void console_locate(int row, int column, bool hide_cursor) {
  if (console_is_terminal()) {
    Window w = window();
    // Only the first request to hide registers the exit handler, so it is registered once.
    if (hide_cursor && !g_cursor_hidden) {
      g_cursor_hidden = true;
      std::atexit(show_cursor_at_exit);
      std::fputs("\x1b[?25l", stdout);
    }
    // An out-of-window position sends nothing and returns before the row or column tracking
    // changes.
    if (row < 1 || column < 1 || row > w.rows || column > w.cols) return;
    std::fprintf(stdout, "\x1b[%d;%dH", row, column);
    g_row = row;
    if (row > g_max_row) g_max_row = row;
  }
  slot_column(console_slot) = column - 1;
}

void wait_for_key() {
  std::fflush(stdout);
  if (!::isatty(STDIN_FILENO)) {
    char c;
    [[maybe_unused]] ssize_t n = ::read(STDIN_FILENO, &c, 1);
    return;
  }
  struct termios saved, raw;
  bool have = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (have) {
    raw = saved;
    // Without ICANON and ECHO a single key can be read at once and is not shown; with VMIN and
    // VTIME at 0 read never blocks, and poll does the waiting.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // The settings are stored before the flag is raised, so a handler that sees the flag finds
    // them filled in.
    g_saved_keys = saved;
    g_keys_raw = true;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  for (;;) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    int r = ::poll(&p, 1, 50);
    if (r > 0) {
      char c;
      if (::read(STDIN_FILENO, &c, 1) != 0) break;
      break;  // end of input on the terminal
    }
    if (r < 0) break;
  }
  if (have) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  g_keys_raw = false;
}

// Uses only tcsetattr and write on a stack buffer, no stdio. At most 22 bytes are built, so 48 is
// enough.
void restore_terminal_after_signal() noexcept {
  if (g_keys_raw) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_keys);
  if (!console_is_terminal()) return;
  char buf[48];
  int n = 0;
  // ESC [ row ; 1 H one row below the lowest written: a lowest row of 7 gives "\x1b[8;1H". With no
  // tracked rows, CR LF starts a fresh line.
  if (g_max_row > 0) {
    // Below the lowest row the program wrote on.
    buf[n++] = '\x1b';
    buf[n++] = '[';
    n += small_number(g_max_row + 1, buf + n);
    for (char c : {';', '1', 'H'}) buf[n++] = c;
  } else {
    buf[n++] = '\r';
    buf[n++] = '\n';
  }
  if (g_cursor_hidden)
    for (char c : {'\x1b', '[', '?', '2', '5', 'h'}) buf[n++] = c;
  [[maybe_unused]] ssize_t w = ::write(STDOUT_FILENO, buf, static_cast<std::size_t>(n));
}

}  // namespace rl
