// Process-wide cache of linked GL programs, so shader objects with identical texts in one GL
// context share one program. Entries are matched on the current context and the program key,
// reference-counted, and the program is deleted by the last release. One mutex guards the list;
// it is never held while compiling.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace ffglex {

class ProgramCache {
 public:
  struct Entry {
    uintptr_t context;
    std::string key;
    uint32_t program;
    int32_t refs;
  };

  static ProgramCache& Instance();

  // Key of a program: vertex 0x01 geometry 0x01 fragment 0x01 then each varying followed by 0x02.
  static std::string MakeKey(const std::string& vertex, const std::string& geometry,
                             const std::string& fragment, const std::vector<std::string>& varyings);

  // Finds a live entry for (context, key) and takes a reference; null when none.
  Entry* Acquire(uintptr_t context, const std::string& key);
  // Adds a freshly linked program with one reference.
  Entry* Insert(uintptr_t context, std::string key, uint32_t program);
  // Drops one reference; the last one removes the entry and deletes the program if it still exists.
  void Release(Entry* entry);

  size_t Size();

 private:
  std::mutex mutex_;
  std::list<Entry> entries_;
};

}  // namespace ffglex
