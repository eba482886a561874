/*
 * Gives each stop kind its text and stops the run through rl::fail, with the kind's number as the
 * status.
 */
#include "stops.h"

namespace er {

const char* stop_kind_text(StopKind kind) {
  switch (kind) {
    case stop_open: return "a file could not be opened";
    case stop_short_read: return "a read came up short";
    case stop_write: return "a write or close failed";
    case stop_allocation: return "a table could not be allocated";
    case stop_index: return "an index outside its table";
    case stop_layout: return "a file's length does not fit its layout";
  }
  // Reached only for a value that matches no enumerator, since every case returns.
  return "unknown";
}

void runtime_stop(StopKind kind, const std::string& detail) {
  // The same number appears in the message and is passed to rl::fail as the exit status.
  rl::fail(kind, "runtime error " + std::to_string(static_cast<int>(kind)) + " (" +
                     stop_kind_text(kind) + "): " + detail);
}

}  // namespace er
