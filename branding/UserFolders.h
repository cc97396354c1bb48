// The user's QorFX folders, where the logo (and the performance log) are looked for.
#pragma once

#include <string>
#include <vector>

namespace brand {

// The QorFX folders in search order, each ending in a path separator. Built once per process
// under a once-flag, so host threads driving instances of their own may call it together; the
// list never changes afterwards (an empty list stays empty).
const std::vector<std::string>& UserFolders();

}  // namespace brand
