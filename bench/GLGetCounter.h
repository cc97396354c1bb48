// Counting of glGet* calls made through the host process's GL entry points, plug-ins included.
//
// An executable that links this library defines and exports every core glGet* entry point and
// the GL proc-address functions; the dynamic linker then binds a plug-in loaded later to these
// definitions before libOpenGL's, both for its directly linked symbols and for the pointers its
// loader (GLEW) asks glXGetProcAddressARB for. Each wrapper counts the call and forwards it to
// the driver's entry point. No preloading is involved.
//   --- GLGetTally tally; { GLGetCounting scope(tally); plugMain(...); }
//   --- tally.Total(), tally.ByName()
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace glget {

// Calls per glGet* entry point.
class GLGetTally {
 public:
  GLGetTally();
  uint64_t Total() const;
  // Entry points called at least once, the most called first (ties by name).
  std::vector<std::pair<std::string, uint64_t>> ByName() const;
  void Clear();

 private:
  friend class GLGetCounting;
  friend void CountCall(int slot);
  std::vector<uint64_t> calls_;
};

// Adds every glGet* call made on this thread to `tally` while it lives. Scopes do not nest.
class GLGetCounting {
 public:
  explicit GLGetCounting(GLGetTally& tally);
  ~GLGetCounting();
  GLGetCounting(const GLGetCounting&) = delete;
  GLGetCounting& operator=(const GLGetCounting&) = delete;
};

// True when this executable's wrappers are the definitions the dynamic linker hands out (so a
// plug-in's calls reach them); false when something (a preload, static linking) stands in front.
bool WrappersInFront();

}  // namespace glget
