// Win32 implementation of the thin OS layer: WGL context handle, the precise system time,
// OutputDebugStringA, FindFirstFileA/FindNextFileA, SHGetFolderPathW loaded at run time.
#include "Platform.h"

#include <windows.h>

#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

// Maps the platform interface onto Win32 calls. Functions that an older system may lack are looked
// up by name at run time, with a fallback when they are absent. ToWide and FromWide carry text
// between the interface's UTF-8 strings and the wide-character calls. Function-local statics hold
// what is found or allocated once per process: the clock function, the documents folder, the
// thread slot and the module pin.
uintptr_t CurrentGLContext() { return reinterpret_cast<uintptr_t>(wglGetCurrentContext()); }

int64_t RealTimeNanos() {
  // GetSystemTimePreciseAsFileTime exists from Windows 8 on; older systems get the ordinary time.
  using PreciseFn = VOID(WINAPI*)(LPFILETIME);
  static PreciseFn precise = [] {
    HMODULE k32 = GetModuleHandleA("kernel32.dll");
    return k32 ? reinterpret_cast<PreciseFn>(
                     reinterpret_cast<void*>(GetProcAddress(k32, "GetSystemTimePreciseAsFileTime")))
               : nullptr;
  }();
  FILETIME ft;
  if (precise)
    precise(&ft);
  else
    GetSystemTimeAsFileTime(&ft);
  ULARGE_INTEGER t;
  // FILETIME is two 32-bit halves; the union joins them without casting the struct's address,
  // which may not be aligned for 64 bits.
  t.LowPart = ft.dwLowDateTime;
  t.HighPart = ft.dwHighDateTime;
  constexpr int64_t kEpochDelta100ns = 116444736000000000LL;  // 1601-01-01 to 1970-01-01
  // FILETIME counts 100 ns ticks. One second past 1970 leaves 10000000 ticks after the
  // subtraction, times 100 is 1000000000 ns.
  return (int64_t(t.QuadPart) - kEpochDelta100ns) * 100;
}

void DebuggerOutput(const std::string& line) {
  OutputDebugStringA((line + "\n").c_str());
}

// Measures first, then converts into a string of exactly that size. The length is passed
// explicitly, so no terminator is counted and embedded zeros survive.
std::wstring ToWide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = int(utf8.size());
  int len = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), n, nullptr, 0);
  UINT page = CP_UTF8;
  // With this flag malformed UTF-8 makes the call return 0 instead of substituting characters, and
  // that 0 is what triggers the ANSI fallback below.
  DWORD flags = MB_ERR_INVALID_CHARS;
  if (len <= 0) {
    page = CP_ACP;
    flags = 0;
    len = MultiByteToWideChar(page, flags, utf8.data(), n, nullptr, 0);
    if (len <= 0) return {};
  }
  std::wstring out(size_t(len), L'\0');
  // Page and flags must be those of the measuring call, or len would not fit the result.
  MultiByteToWideChar(page, flags, utf8.data(), n, out.data(), len);
  return out;
}

std::string FromWide(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = int(wide.size());
  // For CP_UTF8 the last two arguments must be null, otherwise the call fails.
  int len = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  if (len <= 0) return {};
  std::string out(size_t(len), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, out.data(), len, nullptr, nullptr);
  return out;
}

FILE* OpenFile(const std::string& utf8Path, const char* mode) {
  return _wfopen(ToWide(utf8Path).c_str(), ToWide(mode).c_str());
}

char PathSeparator() { return '\\'; }

bool ListDirectory(const std::string& folder, const std::function<void(const DirEntry&)>& visit) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  // FindFirstFileA has already filled data with the first entry, so the body runs before the first
  // FindNextFileA.
  do {
    if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0) continue;
    visit(DirEntry{data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return true;
}

std::string DocumentsFolder() {
  // Looked up once: shell32 is loaded on demand so the plug-in links no shell DLL.
  static std::once_flag once;
  static std::string documents;
  // A failed lookup is remembered too: documents then stays empty for the rest of the process.
  std::call_once(once, [] {
    HMODULE shell = LoadLibraryA("shell32.dll");
    if (!shell) return;
    using GetFolderFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    auto fn = reinterpret_cast<GetFolderFn>(
        reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathW")));
    // SHGetFolderPathW takes no buffer size and expects room for MAX_PATH (260) characters.
    wchar_t buffer[260] = {};
    constexpr int kPersonalDocuments = 5;
    if (fn && SUCCEEDED(fn(nullptr, kPersonalDocuments, nullptr, 0, buffer)))
      documents = FromWide(buffer);
  });
  return documents;
}

std::vector<std::string> FontFolders() {
  std::string windir;
  if (!GetEnv("WINDIR", windir)) windir = "C:\\Windows";
  std::vector<std::string> folders = {windir + "\\Fonts"};
  std::string local;
  if (GetEnv("LOCALAPPDATA", local)) folders.push_back(local + "\\Microsoft\\Windows\\Fonts");
  return folders;
}

// The folders are not checked for existence, and one may appear twice: if the documents folder is
// USERPROFILE's own Documents, both entries name the same place.
std::vector<std::string> UserFolderCandidates() {
  std::vector<std::string> folders;
  const std::string docs = DocumentsFolder();
  if (!docs.empty()) folders.push_back(docs + "\\QorFX\\");
  for (const char* var : {"OneDrive", "USERPROFILE", "PUBLIC"}) {
    std::string v;
    if (GetEnv(var, v)) folders.push_back(v + "\\Documents\\QorFX\\");
  }
  return folders;
}

namespace {
// The static makes all callers share one index, allocated by whichever thread comes first. A
// thread that has stored nothing reads null from it.
DWORD SlotIndex() {
  static const DWORD index = TlsAlloc();
  return index;
}
}  // namespace

void* ThreadSlot() { return TlsGetValue(SlotIndex()); }

void SetThreadSlot(void* value) { TlsSetValue(SlotIndex(), value); }

void KeepThisModuleLoaded() {
  static const bool kept = [] {
    HMODULE module = nullptr;
    // FROM_ADDRESS makes the second argument an address inside the module rather than a name,
    // hence the cast. PIN holds the module until the process ends, however often FreeLibrary is
    // called.
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              reinterpret_cast<LPCWSTR>(&KeepThisModuleLoaded), &module) != 0;
  }();
  (void)kept;
}

bool StartNamedThread(const char* name, std::function<void()> body) {
  try {
    // The closure owns body but keeps only the pointer to name, which the new thread reads
    // possibly after this function has returned: pass a string literal.
    std::thread([name, body = std::move(body)] {
      // SetThreadDescription exists from Windows 10 1607 on; older systems run the thread unnamed.
      using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
      const auto set = reinterpret_cast<SetDescription>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
      // Named before body runs, so the name is there for all of its work.
      if (set != nullptr) set(GetCurrentThread(), ToWide(name).c_str());
      body();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// Acts on the calling thread, so the background thread must call it itself.
void LowerThisThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); }

}  // namespace platform
