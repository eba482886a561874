/*
 * Holds the program name, the clean-up and fail handler that their owners install, and the
 * thread-local table names used by allocation failures. TableName saves the previous names and
 * restores them when it is destroyed. fail either passes the message to an installed handler after
 * the clean-up, or warns, cleans up, flushes stdout and ends with _Exit.
 */
#include "fail.h"

#include <cstdio>
#include <cstdlib>

#include "array.h"

namespace rl {

namespace {
std::string g_name = "ratinglab";
void (*g_cleanup)() = nullptr;
FailHandler g_handler = nullptr;
thread_local const char* g_table = nullptr;         // the table being sized, if named
thread_local const std::string* g_table_file = nullptr;
}  // namespace

TableName::TableName(const char* table, const std::string& file)
    : previous_table_(g_table), previous_file_(g_table_file) {
  g_table = table;
  // Only the address is kept, so the string must outlive the scope; dim_named's file argument
  // does.
  g_table_file = &file;
}

TableName::~TableName() {
  g_table = previous_table_;
  g_table_file = previous_file_;
}

void set_program_name(std::string_view name) {
  // Keeps the part after the last slash: "/usr/bin/tool" becomes "tool".
  auto slash = name.rfind('/');
  g_name = std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

const std::string& program_name() { return g_name; }

void warn(std::string_view text) {
  // stdout is flushed first, so the stderr line appears after any output still pending.
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %.*s\n", g_name.c_str(), static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

void set_fail_cleanup(void (*cleanup)()) { g_cleanup = cleanup; }
void set_fail_handler(FailHandler handler) { g_handler = handler; }

void fail(int status, std::string_view text) {
  if (g_handler) {
    // The clean-up runs before the handler because the handler throws and would skip it.
    if (g_cleanup) g_cleanup();
    g_handler(status, std::string(text));
    std::abort();  // a handler that returns is a fault of the caller
  }
  warn(text);
  if (g_cleanup) g_cleanup();
  std::fflush(stdout);
  // _Exit runs no atexit handlers and flushes no streams, which is why stdout is flushed just
  // above.
  std::_Exit(status);
}

void fail_input(std::string_view text) { fail(exit_bad_input, text); }
void fail_output(std::string_view text) { fail(exit_output_failed, text); }

void fail_value(std::string_view file, std::string_view field, int64_t position, int64_t value,
                std::string_view expected) {
  std::string t;
  t.append(file).append(": ").append(field).append(" at ").append(std::to_string(position));
  t.append(" holds ").append(std::to_string(value));
  if (!expected.empty()) t.append(", expected ").append(expected);
  fail_input(t);
}

void fail_allocation(std::size_t bytes) {
  if (g_table)
    fail(exit_bad_input, "cannot allocate table " + std::string(g_table) + " of " +
                             std::to_string(bytes) + " bytes, sized from " + *g_table_file);
  fail(exit_bad_input, "cannot allocate a table of " + std::to_string(bytes) + " bytes");
}

}  // namespace rl
