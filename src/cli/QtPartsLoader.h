#pragma once
// Opening bitloom-cli's library of the parts that need more of Qt than its core (cli/qtparts/QtParts.h)
// at first use.

#include "cli/qtparts/QtParts.h"

namespace bitloom {

// The library's table, opened on the first call from any thread. It is looked for beside the
// program (the build tree) and then in the folder the installation puts it in, relative to the
// program, never on a search path. Throws Error naming the file and the loader's reason when it
// is missing or comes from another build; a later call tries again.
const QtParts& qtParts();

} // namespace bitloom
