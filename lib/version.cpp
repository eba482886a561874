/*
 * Gives every program the toolkit's version string, compiled in from the build's RATINGLAB_VERSION
 * macro.
 */
#include "version.h"

namespace rl {

// RATINGLAB_VERSION must expand to something convertible to const char*, such as a string literal.
const char* toolkit_version() { return RATINGLAB_VERSION; }

}  // namespace rl
