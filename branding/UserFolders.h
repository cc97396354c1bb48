// The user's QorFX folders, where the logo (and the performance log) are looked for.
#pragma once

#include <string>
#include <vector>

// The QorFX folders in search order, each ending in a path separator. Built on first use; once
// non-empty the list is never rebuilt, while empty every call tries again. Takes no lock: it is
// called on host rendering threads only.
const std::vector<std::string>& UserFolders();
