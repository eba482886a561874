/*
 * Keeps files in numbered slots 1..max_slot, each open in one of three modes. binary_mode updates
 * a file in place, falling back to read-only, and treats a missing file as empty until the first
 * write creates it. input_mode loads the whole file with CR LF turned into LF. output_mode writes
 * a registered temporary, which close_file stages and renames over the target, either at once or,
 * after stage_outputs, at commit_outputs or normal exit. Positions are 1-based and 0 continues
 * from the last access.
 */
#include "record_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fail.h"
#include "paths.h"
#include "temp_files.h"

namespace rl {

namespace {

// Kept because a stdio update stream needs a positioning call between a write and a following
// read, or between a read and a following write.
enum LastOp { op_none, op_read, op_write };

struct Slot {
  std::FILE* file = nullptr;
  OpenMode mode = binary_mode;
  bool read_only = false;
  bool open = false;
  std::string path;       // mapped target path
  std::string temp_path;  // output mode: the file being written
  int temp_index = -1;    // its entry in the list of temporaries
  bool absent = false;    // binary mode: the file does not exist (yet)
  LastOp last = op_none;
  int column = 0;
  std::string text;       // input mode: the whole file with CR LF turned into LF
  std::size_t text_pos = 0;
  int64_t raw_length = 0; // input mode: length of the file on disk
  char buffer[8192];
};

// An output that is complete and waits for the run's commit.
struct Staged {
  std::string temp_path;
  std::string path;
  int temp_index;
};

// Index 0 is never a file: slot 0 means every slot to close_file and the console to slot_column.
Slot g_slots[max_slot + 1];
int g_console_column = 0;
std::set<std::string> g_warned;
bool g_hooks_installed = false;
// While false, each output replaces its target as soon as it is closed; start_program turns it on.
bool g_staging = false;
std::vector<Staged> g_staged;

// The failure cleanup closes open files without checking them and deletes every output temporary,
// open or staged, so the targets keep their previous contents. Binary-mode files have no temporary
// and stay as written.
void discard_all() {
  for (int s = 1; s <= max_slot; ++s) {
    Slot& sl = g_slots[s];
    if (sl.open && sl.file) {
      std::fclose(sl.file);
      sl.file = nullptr;
      if (!sl.temp_path.empty()) ::unlink(sl.temp_path.c_str());
    }
    forget_temporary(sl.temp_index);
    sl.temp_index = -1;
    sl.open = false;
  }
  for (Staged& st : g_staged) {
    ::unlink(st.temp_path.c_str());
    forget_temporary(st.temp_index);
  }
  g_staged.clear();
}

// A normal end of the program: whatever is still open or staged is complete.
void close_at_exit() {
  // Closing comes before committing, so outputs still open are staged and renamed along with the
  // rest.
  close_file(0);
  commit_outputs();
}

// A second output to the same target in one run replaces the first one, as it would
// on disk: the earlier staged copy is dropped (its temporary is the same file).
void unstage(const std::string& path) {
  for (auto it = g_staged.begin(); it != g_staged.end(); ++it)
    if (it->path == path) {
      forget_temporary(it->temp_index);
      g_staged.erase(it);
      return;
    }
}

void install_hooks() {
  if (g_hooks_installed) return;
  g_hooks_installed = true;
  set_fail_cleanup(discard_all);
  std::atexit(close_at_exit);
}

void warn_missing_folder(const std::string& mapped) {
  if (parent_folder_exists(mapped)) return;
  if (!g_warned.insert(mapped).second) return;
  warn("the folder of " + mapped + " does not exist");
}

Slot* usable(int slot) {
  // A slot that is out of range or closed gives null, and the public calls below then do nothing.
  if (slot < 1 || slot > max_slot) return nullptr;
  Slot& s = g_slots[slot];
  return s.open ? &s : nullptr;
}

std::string error_text() { return std::strerror(errno); }

}  // namespace

bool open_file(std::string_view path, OpenMode mode, int slot) {
  if (slot < 1 || slot > max_slot) return false;
  install_hooks();
  // Closing first stages or commits any output still open in this slot before the slot is reused.
  close_file(slot);
  Slot& s = g_slots[slot];
  s = Slot{};
  s.path = map_path(path);
  s.mode = mode;
  const char* p = s.path.c_str();
  switch (mode) {
    case binary_mode:
      // Read-and-write is tried first; if that open fails for another reason, such as permissions,
      // the file is opened read-only and writes to it are dropped.
      s.file = std::fopen(p, "r+b");
      // A missing file in a missing folder falls through, fails the read-only open as well, and
      // warns.
      if (!s.file && errno == ENOENT && parent_folder_exists(s.path)) {
        // Reading a missing file creates nothing: it reads as empty, and only a write
        // brings the file into being.
        s.absent = true;
        s.open = true;
        return true;
      }
      if (!s.file) {
        s.file = std::fopen(p, "rb");
        s.read_only = s.file != nullptr;
      }
      if (!s.file) {
        warn_missing_folder(s.path);
        return false;
      }
      break;
    case output_mode: {
      // The same target gives the same temporary name, so any earlier copy, stale or staged, is
      // removed before the new one is written.
      remove_stale_temporaries(s.path);
      unstage(s.path);
      s.temp_path = temporary_name(s.path);
      s.temp_index = register_temporary(s.temp_path);
      s.file = std::fopen(s.temp_path.c_str(), "wb");
      if (!s.file) {
        std::string why = error_text();
        forget_temporary(s.temp_index);
        s.temp_index = -1;
        warn_missing_folder(s.path);
        fail_output("cannot write " + s.path + ": " + why);
      }
      break;
    }
    case input_mode: {
      std::FILE* f = std::fopen(p, "rb");
      if (!f) {
        warn_missing_folder(s.path);
        return false;
      }
      struct stat st;
      std::string raw;
      // A failed fstat or a zero size leaves the text empty; a short read keeps only what was
      // read.
      if (::fstat(fileno(f), &st) == 0 && st.st_size > 0) {
        raw.resize(static_cast<std::size_t>(st.st_size));
        raw.resize(std::fread(raw.data(), 1, raw.size(), f));
      }
      std::fclose(f);
      // The length on disk, before the conversion, is what file_length reports.
      s.raw_length = static_cast<int64_t>(raw.size());
      // Every CR LF pair is delivered as a single LF.
      s.text.resize(raw.size());
      std::size_t o = 0;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        // A lone CR, or a CR at the very end, is kept: "a\r\nb\r" becomes "a\nb\r".
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        s.text[o++] = raw[i];
      }
      s.text.resize(o);
      s.open = true;
      return true;
    }
  }
  std::setvbuf(s.file, s.buffer, _IOFBF, sizeof s.buffer);
  s.open = true;
  return true;
}

int free_slot() {
  for (int s = 1; s <= max_slot; ++s)
    if (!g_slots[s].open) return s;
  return 0;
}

bool slot_is_open(int slot) { return usable(slot) != nullptr; }

const std::string& slot_path(int slot) {
  static const std::string none;
  Slot* s = usable(slot);
  return s ? s->path : none;
}

void close_file(int slot) {
  if (slot == 0) {
    for (int i = 1; i <= max_slot; ++i) close_file(i);
    return;
  }
  Slot* s = usable(slot);
  if (!s) return;
  // Marked closed and its file pointer cleared before anything can fail, so the cleanup that
  // fail_output runs does not close the file again.
  s->open = false;
  s->text.clear();
  s->text.shrink_to_fit();
  if (!s->file) return;
  std::FILE* f = s->file;
  s->file = nullptr;
  bool bad = std::ferror(f) != 0;
  if (std::fclose(f) != 0) bad = true;
  if (s->mode == output_mode) {
    if (bad) {
      std::string why = error_text();
      ::unlink(s->temp_path.c_str());
      forget_temporary(s->temp_index);
      fail_output("cannot write " + s->path + ": " + why);
    }
    // A complete output is staged; without staging it is renamed into place immediately.
    g_staged.push_back({s->temp_path, s->path, s->temp_index});
    s->temp_index = -1;
    if (!g_staging) commit_outputs();
  } else if (bad && !s->read_only) {
    fail_output("cannot write " + s->path + ": " + error_text());
  }
}

void get_bytes(int slot, int64_t position, void* destination, std::size_t n) {
  Slot* s = usable(slot);
  if (!s || n == 0) return;
  char* dst = static_cast<char*>(destination);
  if (s->mode == input_mode) {
    // Position 5 reads from the fifth character; 0 continues from text_pos.
    if (position >= 1) s->text_pos = static_cast<std::size_t>(position - 1);
    std::size_t have = s->text_pos < s->text.size() ? s->text.size() - s->text_pos : 0;
    std::size_t k = have < n ? have : n;
    if (k) std::memcpy(dst, s->text.data() + s->text_pos, k);
    if (k < n) std::memset(dst + k, 0, n - k);
    s->text_pos += k;
    return;
  }
  if (s->mode == output_mode || s->absent) {  // nothing to read from
    std::memset(dst, 0, n);
    return;
  }
  // A given position seeks there; without one, a read right after a write still makes the
  // positioning call that stdio requires.
  if (position >= 1)
    ::fseeko(s->file, static_cast<off_t>(position - 1), SEEK_SET);
  else if (s->last == op_write)
    ::fseeko(s->file, 0, SEEK_CUR);
  std::size_t k = std::fread(dst, 1, n, s->file);
  if (k < n) {
    std::memset(dst + k, 0, n - k);
    // Clears the end-of-file state so that close_file's ferror check does not count a short read
    // as an error.
    std::clearerr(s->file);
  }
  s->last = op_read;
}

void put_bytes(int slot, int64_t position, const void* source, std::size_t n) {
  Slot* s = usable(slot);
  // Writes to input-mode and read-only slots are silently dropped.
  if (!s || n == 0 || s->mode == input_mode || s->read_only) return;
  if (s->absent) {  // the first write to a missing binary-mode file creates it
    s->file = std::fopen(s->path.c_str(), "w+b");
    if (!s->file) fail_output("cannot write " + s->path + ": " + error_text());
    std::setvbuf(s->file, s->buffer, _IOFBF, sizeof s->buffer);
    s->absent = false;
  }
  if (position >= 1)
    ::fseeko(s->file, static_cast<off_t>(position - 1), SEEK_SET);
  else if (s->last == op_read)
    ::fseeko(s->file, 0, SEEK_CUR);
  if (std::fwrite(source, 1, n, s->file) != n)
    fail_output("cannot write " + s->path + ": " + error_text());
  s->last = op_write;
}

void get_text(int slot, int64_t position, std::string& text) {
  get_bytes(slot, position, text.data(), text.size());
}

std::string read_whole_text(int slot) {
  // Sized from file_length and read from position 1; a shorter read leaves zeros at the end.
  std::string text(static_cast<std::size_t>(file_length(slot)), ' ');
  get_text(slot, 1, text);
  return text;
}

int64_t file_length(int slot) {
  Slot* s = usable(slot);
  if (!s) return 0;
  if (s->mode == input_mode) return s->raw_length;
  if (s->absent) return 0;
  // Flushes so that buffered writes are counted in the size.
  std::fflush(s->file);
  struct stat st;
  if (::fstat(fileno(s->file), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

void stage_link(std::string_view target, const std::string& points_to) {
  install_hooks();
  const std::string path = map_path(target);
  remove_stale_temporaries(path);
  unstage(path);
  const std::string temp = temporary_name(path);
  const int index = register_temporary(temp);
  ::unlink(temp.c_str());
  // The name was cleared just above because symlink fails on an existing name; the link then
  // replaces the target through the same rename as a written output.
  if (::symlink(points_to.c_str(), temp.c_str()) != 0) {
    std::string why = error_text();
    forget_temporary(index);
    fail_output("cannot link " + path + " to " + points_to + ": " + why);
  }
  g_staged.push_back({temp, path, index});
  if (!g_staging) commit_outputs();
}

void stage_outputs() { g_staging = true; }

void commit_outputs() {
  // In the order the outputs were completed; a failed rename stops the run, and the
  // temporaries not yet renamed are removed with the rest.
  while (!g_staged.empty()) {
    // Taken off the list before the rename, so a failure's cleanup does not remove this temporary
    // a second time.
    Staged st = g_staged.front();
    g_staged.erase(g_staged.begin());
    if (std::rename(st.temp_path.c_str(), st.path.c_str()) != 0) {
      std::string why = error_text();
      ::unlink(st.temp_path.c_str());
      forget_temporary(st.temp_index);
      fail_output("cannot replace " + st.path + ": " + why);
    }
    forget_temporary(st.temp_index);
  }
}

void discard_outputs() { discard_all(); }

int& slot_column(int slot) {
  // Slot 0 and any out-of-range slot share the console's column.
  if (slot >= 1 && slot <= max_slot) return g_slots[slot].column;
  return g_console_column;
}

}  // namespace rl
