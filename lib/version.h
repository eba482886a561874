// The toolkit's version, one number for every program; the build sets it.
#pragma once

namespace rl {

const char* toolkit_version();

}  // namespace rl
