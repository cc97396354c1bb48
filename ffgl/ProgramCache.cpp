// Process-wide program cache.
#include "ProgramCache.h"

#include <GL/glew.h>

namespace ffglex {

// Shares linked programs between users whose texts and GL context match. A caller builds a key,
// tries Acquire, and on a miss links the program itself and hands it to Insert; each successful
// Acquire or Insert is balanced by one Release. The static local is constructed once, on first
// use, even with several threads.
ProgramCache& ProgramCache::Instance() {
  static ProgramCache cache;
  return cache;
}

// The separators keep field boundaries in the key: without them, "ab" with "c" and "a" with "bc"
// would match.
std::string ProgramCache::MakeKey(const std::string& vertex, const std::string& geometry,
                                  const std::string& fragment,
                                  const std::vector<std::string>& varyings) {
  std::string key;
  key.reserve(vertex.size() + geometry.size() + fragment.size() + 8);
  key += vertex;
  key += '\x01';
  key += geometry;
  key += '\x01';
  key += fragment;
  key += '\x01';
  for (const std::string& v : varyings) {
    key += v;
    key += '\x02';
  }
  return key;
}

ProgramCache::Entry* ProgramCache::Acquire(uintptr_t context, const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // glIsProgram asks the current context, so `context` must be the one current on this thread.
  for (Entry& e : entries_) {
    // A program the host deleted behind our back is passed over; the key is compiled afresh.
    if (e.context == context && e.key == key && glIsProgram(e.program)) {
      ++e.refs;
      return &e;
    }
  }
  return nullptr;
}

// No search for an equal key is made: two threads that both miss may each insert, giving two
// entries with their own counts.
ProgramCache::Entry* ProgramCache::Insert(uintptr_t context, std::string key, uint32_t program) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back(Entry{context, std::move(key), program, 1});
  // List nodes do not move, so the pointer stays valid until this entry's last release.
  return &entries_.back();
}

void ProgramCache::Release(Entry* entry) {
  uint32_t doomed = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (entry->refs > 1) {
      --entry->refs;
      return;
    }
    // The program id is copied out because the erase destroys the entry. Matching by address
    // removes the right one among equal keys, and the GL calls run after the lock is gone.
    doomed = entry->program;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (&*it == entry) {
        entries_.erase(it);
        break;
      }
    }
  }
  if (glIsProgram(doomed)) glDeleteProgram(doomed);
}

size_t ProgramCache::Size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

}  // namespace ffglex
