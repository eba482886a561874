// Which movies every user rates: fills MOVIE_START and MOVIE_USERS.
#pragma once

#include "model.h"

namespace gen {

void choose_movies(Model& md);

}  // namespace gen
