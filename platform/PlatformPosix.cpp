// POSIX (Linux) implementation of the thin OS layer: EGL/GLX context handles, clock_gettime,
// readdir, XDG documents folder, stderr as the debugger stream.
#include "Platform.h"

#include <EGL/egl.h>
#include <GL/glx.h>
#include <dirent.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>
#include <thread>

namespace platform {

uintptr_t CurrentGLContext() {
  if (EGLContext egl = eglGetCurrentContext(); egl != EGL_NO_CONTEXT)
    return reinterpret_cast<uintptr_t>(egl);
  return reinterpret_cast<uintptr_t>(glXGetCurrentContext());
}

int64_t RealTimeNanos() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void DebuggerOutput(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

namespace {

// Decodes strict UTF-8 into code points; false on any malformed, overlong or surrogate sequence.
bool DecodeUtf8Strict(const std::string& s, std::u32string& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t cp;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return false;
    if (i + extra >= s.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::wstring ToWide(const std::string& utf8) {
  std::u32string cps;
  std::wstring out;
  if (DecodeUtf8Strict(utf8, cps)) {
    for (char32_t cp : cps) out.push_back(static_cast<wchar_t>(cp));
  } else {
    for (unsigned char c : utf8) out.push_back(static_cast<wchar_t>(c));
  }
  return out;
}

std::string FromWide(const std::wstring& wide) {
  std::string out;
  for (wchar_t w : wide) {
    auto cp = static_cast<uint32_t>(w);
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

FILE* OpenFile(const std::string& utf8Path, const char* mode) {
  return std::fopen(utf8Path.c_str(), mode);
}

char PathSeparator() { return '/'; }

bool ListDirectory(const std::string& folder, const std::function<void(const DirEntry&)>& visit) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    bool isDir = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st{};
      isDir = stat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    visit(DirEntry{e->d_name, isDir});
  }
  closedir(dir);
  return true;
}

namespace {

std::string HomeFolder() {
  std::string home;
  return GetEnv("HOME", home) ? home : std::string();
}

// XDG_DOCUMENTS_DIR from ~/.config/user-dirs.dirs (or $XDG_CONFIG_HOME), with $HOME expanded.
std::string XdgDocumentsFolder(const std::string& home) {
  std::string config;
  if (!GetEnv("XDG_CONFIG_HOME", config) || config.empty()) config = home + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.compare(0, 5, "$HOME") == 0) v = home + v.substr(5);
    return v;
  }
  return {};
}

}  // namespace

std::string DocumentsFolder() {
  const std::string home = HomeFolder();
  std::string docs = XdgDocumentsFolder(home);
  if (!docs.empty()) return docs;
  return home.empty() ? std::string() : home + "/Documents";
}

std::vector<std::string> FontFolders() {
  std::vector<std::string> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
  const std::string home = HomeFolder();
  if (!home.empty()) {
    folders.push_back(home + "/.local/share/fonts");
    folders.push_back(home + "/.fonts");
  }
  return folders;
}

std::vector<std::string> UserFolderCandidates() {
  const std::string docs = DocumentsFolder();
  if (docs.empty()) return {};
  return {docs + "/QorFX/"};
}

namespace {
pthread_key_t SlotKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    pthread_key_create(&k, nullptr);
    return k;
  }();
  return key;
}
}  // namespace

void* ThreadSlot() { return pthread_getspecific(SlotKey()); }

void SetThreadSlot(void* value) { pthread_setspecific(SlotKey(), value); }

void KeepThisModuleLoaded() {
  static const bool kept = [] {
    // Opening the loaded module again without unloading rights adds a reference that is never
    // given back, and marks it never to be unloaded.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&KeepThisModuleLoaded), &info) == 0 || info.dli_fname == nullptr)
      return false;
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
  }();
  (void)kept;
}

bool StartNamedThread(const char* name, std::function<void()> body) {
  try {
    std::thread thread(std::move(body));
    // Named from here rather than from the thread, so the name is there before this returns.
    pthread_setname_np(thread.native_handle(), name);
    thread.detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void LowerThisThreadPriority() {
  // On Linux the nice value belongs to the thread: 19 is the lowest priority a normal thread has.
  setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 19);
#ifdef SCHED_IDLE
  // An idle-class thread gives way at once to any normal thread that wakes (llvmpipe's rasteriser
  // threads wake for every draw); at nice 19 alone it may finish its time slice first. Any thread
  // may move itself into the idle class; the nice value above stays where it is not available.
  const sched_param idle{};
  sched_setscheduler(0, SCHED_IDLE, &idle);
#endif
}

}  // namespace platform
