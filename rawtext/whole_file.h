// Reading a whole file into memory in one go.
#pragma once

#include <string>

namespace rl {

// The file's bytes as they are on disk. False (and `bytes` empty) when the path cannot
// be opened or is no regular file. The path is used as given (map it first where it
// is written in the dataset's own form). Touches no shared state: worker threads may
// call it at once.
bool read_whole_file(const std::string& path, std::string& bytes);

}  // namespace rl
